# Stage events met in play with the keyboard: the chases of stage 28's
# bonus rooms (the alternating charger and the surface swimmer), stage 1's
# secret exit, stage 20's mounted ride (its layers going on with it at the
# room's right end) and stage 14's ship scene; and stage
# 1's tutorial ghosts, met along a walk of the stage, and those of its
# first two bonus rooms; and the zones and scenery met on the way from a
# stage's start: stage 24's sky, stage 18's rain, stage 46's whoosh and
# stage 16's spire flame; and stage 51's kill bar, which rises with the
# climb of its stair and hits the enemy that walks into its event.
kw_add_test(game_stage_events_play_tests GL SOURCES rooms/StageEventsPlayTest.cpp rooms/TutorialGhostPlayTest.cpp rooms/StageZonesPlayTest.cpp
  BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_events_play_tests game_data)
