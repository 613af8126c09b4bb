# Stage gadgets run on the game's stand-in package: the rideable bucket, its
# sail and the current marker, conveyors, bubbles, saws and the star, and the
# stage markers.
kw_add_test(game_gadgets_tests SOURCES GadgetsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
