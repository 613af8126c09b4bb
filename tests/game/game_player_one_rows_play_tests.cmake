# One player's rarer rows by key presses: the Vorido ridden out of stage 38b2's
# pool onto the floor, and stage 29b1's hook let go of downwards.
kw_add_test(game_player_one_rows_play_tests GL SOURCES rooms/PlayerOneRowsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_one_rows_play_tests game_data)
