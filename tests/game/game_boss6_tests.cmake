# The sixth boss's director: its set-up, the health bars drawn on
# the headless device and their paused fill, and scenes 1 to 15 in order.
kw_add_test(game_boss6_tests GL SOURCES bosses/Boss6Test.cpp bosses/Boss6FinaleTest.cpp bosses/Boss6Fixture.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
