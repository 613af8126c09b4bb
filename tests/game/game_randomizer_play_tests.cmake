# A randomizer game played as a player plays it: the title's randomizer
# card and its options page, the shuffled stage entered from the map, the
# room's things put on its placement layer, a bonus warp taken, and the
# layout and orders kept over a death and a save resumed; the coins at a
# bonus warp's return spot left there by the warp-back marker.
kw_add_test(game_randomizer_play_tests GL SOURCES rooms/RandomizerPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_randomizer_play_tests game_data)
# A randomizer game started with the explorer option on: the stage the map
# leads to and a bonus warp taken there, which the explorer's shuffle of
# stages and bonuses together sends on.
kw_add_test(game_randomizer_explorer_play_tests GL SOURCES rooms/RandomizerExplorerPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_randomizer_explorer_play_tests game_data)
