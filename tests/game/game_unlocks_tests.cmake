# The screen-wrap zones and their end-step pass, the falling stars, the
# self-firing cannons and the cannon fill (drawn), the no-randomize zone and
# the stage object variants, on the stand-in stage.
kw_add_test(game_unlocks_tests GL SOURCES stage/UnlocksTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
