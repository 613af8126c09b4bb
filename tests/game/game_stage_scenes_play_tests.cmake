# Stage scenes played to their ends with the keyboard: stage 14's ship,
# which hovers and then sinks away.
kw_add_test(game_stage_scenes_play_tests GL SOURCES rooms/StageScenesPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_scenes_play_tests game_data)
