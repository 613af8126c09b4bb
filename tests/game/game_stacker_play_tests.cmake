# The stacking jumper's four variants met in play by key presses: a tower of
# them in stage 23's first bonus room, each letting go of its carrier with
# its own jump pose.
kw_add_test(game_stacker_play_tests GL SOURCES rooms/StackerPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stacker_play_tests game_data)
