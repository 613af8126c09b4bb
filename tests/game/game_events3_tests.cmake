# Stage events, part 3: the chase's surface swimmer, the stage-34 and
# stage-41 background triggers, stage 21's maze wraps, moving targets, music
# zones and train, and stage 25's bonus rooms, run in a room over whole frames
# on the stand-in package.
kw_add_test(game_events3_tests GL SOURCES events/StageEvents3Test.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
