# The stage-type zones a player passes through: the upright zone over stage
# 30's first climbable, where the arrow held picks the way on, and the climb
# minigame's zone, where up or down picks the framing.
kw_add_test(game_stage_type_zones_play_tests GL SOURCES rooms/StageTypeZonesPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_type_zones_play_tests game_data)
