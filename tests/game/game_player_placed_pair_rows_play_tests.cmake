# Two players roaming free by their own keyboard columns, the duck throwing
# the turtle onto stage 29b1's hooks and then hanging from one itself; the
# turtle, handed its control there, pounding the room's trapdoor open.
kw_add_test(game_player_placed_pair_rows_play_tests GL SOURCES rooms/PlayerPlacedPairRowsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_placed_pair_rows_play_tests game_data)
