# Helper statues and their creatures, moth huts with their doors, deposits,
# coins and regions, and hut ruins, run on the game's stand-in package; a
# statue drawn on the headless device.
kw_add_test(game_helpers_doors_tests GL SOURCES gadgets/HelpersDoorsTest.cpp gadgets/HelpersDoorsDrawTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
