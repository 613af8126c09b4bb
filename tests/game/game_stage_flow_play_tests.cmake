# The stage-flow pieces a player meets, played with the keyboard: the stage
# entry zones, a timed spawner, stage 3's pit indicator, player stop and
# helper trophy, and the arcade hub's moth-room exit.
kw_add_test(game_stage_flow_play_tests GL SOURCES rooms/StageFlowPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_flow_play_tests game_data)
