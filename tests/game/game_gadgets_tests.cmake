# Stage gadgets run on the game's stand-in package: the rideable bucket, its
# sail and the current marker, conveyors, bubbles, saws and the star,
# anemometers, the grapple flower and the tongue, and the stage markers; the
# draws on the headless device.
kw_add_test(game_gadgets_tests GL SOURCES gadgets/GadgetsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
