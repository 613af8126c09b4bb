# The player's rows met where the stages place what they need, by key
# presses: a shell thrown into stage 30's sticky wall from its right, and one
# thrown at the big saw behind the start of stage 52's secret exit.
kw_add_test(game_player_placed_rows_play_tests GL SOURCES rooms/PlayerPlacedRowsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_placed_rows_play_tests game_data)
