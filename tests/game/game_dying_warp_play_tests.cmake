# A dying player at the stages' warps, met by key presses alone: the jump
# that skips a death bonus's card, and the touches that set the stage's
# restart.
kw_add_test(game_dying_warp_play_tests GL SOURCES rooms/DyingWarpPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_dying_warp_play_tests game_data)
