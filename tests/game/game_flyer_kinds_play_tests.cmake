# The flyers of stage 36's first bonus room played by key presses: each
# patrols its path at its own pace over a walker, and a jump beats each with
# its own death sound, but for the still enemy, which cannot die and bounces
# the jump off; and the second chosen dropper behind the start.
kw_add_test(game_flyer_kinds_play_tests GL SOURCES rooms/FlyerKindsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_flyer_kinds_play_tests game_data)
