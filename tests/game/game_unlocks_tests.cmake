# The screen-wrap zones and their end-step pass, the falling stars, coin
# unlocks and cannon variants, on the stand-in stage.
kw_add_test(game_unlocks_tests SOURCES UnlocksTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
