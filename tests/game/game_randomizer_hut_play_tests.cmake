# A moth hut walked into in a randomizer game set up on its options page:
# the hut offers its menu only with the stages in order and no explorer.
kw_add_test(game_randomizer_hut_play_tests GL SOURCES rooms/RandomizerHutPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_randomizer_hut_play_tests game_data)
