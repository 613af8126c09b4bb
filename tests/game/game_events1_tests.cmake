# Stage events, part 1: the intro and ship story cutscenes, the overworld
# hide-player zone, the minigame intros, the arcade hub's figure spot,
# ceiling secret and hint shop, the chase trigger and the hazard modifiers,
# each run in its room over whole frames on the stand-in package, and what
# they draw, read back from the headless device.
kw_add_test(game_events1_tests GL SOURCES events/StageEventsTest.cpp events/StageEventsChaseTest.cpp events/StageEventsIntroTest.cpp
  events/StageEventsDrawTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
