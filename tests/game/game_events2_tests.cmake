# Stage events run in their rooms on the stand-in package, frame by frame:
# the grabby-hand reveals, the stage-1 secret exit and twister secret, stage
# 18's pips, sway and rain zone, stage 20's ride, stage 14's ship and raybow,
# the spire's layers (read back from the headless device), stage 21's bonus
# trigger and comet crash.
kw_add_test(game_events2_tests GL SOURCES events/StageEvents2Test.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
