# The second boss's opening jumps played by key presses: the first jump's
# animation heard landing before the second jump.
kw_add_test(game_boss2_jumps_play_tests GL SOURCES bosses/encounters/Boss2JumpsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss2_jumps_play_tests game_data)
