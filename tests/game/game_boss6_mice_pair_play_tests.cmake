# The sixth boss's middle battle played by keys until one of Capt. Pipt's
# mice meets two of the storm's shots in one frame (in a program of its own,
# beside the mice's first one).
kw_add_test(game_boss6_mice_pair_play_tests GL SOURCES bosses/encounters/Boss6MicePairPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_mice_pair_play_tests game_data)
