# The octopus boss and its tentacles: their room-start set-up, contacts and
# animation ends, the boss's end step, intro and outro stages and fight, and
# its hat drawn on the headless device.
kw_add_test(game_devidoza_tests GL SOURCES bosses/DevidozaTest.cpp bosses/DevidozaDrawTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
