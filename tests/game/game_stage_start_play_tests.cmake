# A stage as the players start in it: its weather zone over the start.
kw_add_test(game_stage_start_play_tests GL SOURCES rooms/StageStartPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_start_play_tests game_data)
