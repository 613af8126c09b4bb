# The randomizer's run state, room orders, overworld return, placement grid
# and placement checks, on the stand-in stage.
kw_add_test(game_randomizer_tests SOURCES save/RandomizerTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
