# Stage events met in play with the keyboard: the chases of stage 28's
# bonus rooms (the alternating charger and the surface swimmer), stage 1's
# secret exit, stage 20's mounted ride and stage 14's ship scene; and stage
# 1's tutorial ghosts, met along a walk of the stage, and those of its
# first two bonus rooms.
kw_add_test(game_stage_events_play_tests GL SOURCES rooms/StageEventsPlayTest.cpp rooms/TutorialGhostPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_events_play_tests game_data)
