# One player's rows by key presses: the Vorido's charge held on the floor out
# of stage 38b2's pool.
kw_add_test(game_player_left_rows_play_tests GL SOURCES rooms/PlayerLeftRowsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_left_rows_play_tests game_data)
