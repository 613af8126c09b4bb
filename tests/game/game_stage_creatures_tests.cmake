# Raybows, a grapple flower and the helper trophy in a stage, run by the
# room's own batchers with no controller made by the test.
kw_add_test(game_stage_creatures_tests GL SOURCES rooms/StageCreaturesTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
