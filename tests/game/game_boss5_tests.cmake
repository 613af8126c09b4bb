# The fifth boss's director: its encounter from the players' touch to the
# hand-back of camera and music, scene by scene.
kw_add_test(game_boss5_tests SOURCES bosses/Boss5Test.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
