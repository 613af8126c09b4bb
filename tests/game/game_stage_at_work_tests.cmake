# A stage whose walker, platform path and finish marker run on what the room
# holds, with no controller made by the test.
kw_add_test(game_stage_at_work_tests GL SOURCES rooms/StageAtWorkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
