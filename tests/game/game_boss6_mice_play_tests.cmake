# Capt. Pipt's mice meeting the storm's shots in the sixth boss's middle
# battle, played by keys beside the whole encounter's program.
kw_add_test(game_boss6_mice_play_tests GL SOURCES bosses/encounters/Boss6MicePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_mice_play_tests game_data)
