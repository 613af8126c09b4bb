# The boss 4 director: set-up, the frame around its scenes, the entrance, the
# fight and its bee waves, the defeat and the release.
kw_add_test(game_boss4_tests SOURCES bosses/Boss4DirectorTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
