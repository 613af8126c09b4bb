# Stage 28 flooded by its rising water and stopped under the room's top, two
# players roaming free in it by key presses: a swimmer rising far over its
# partner is held under the view's top edge.
kw_add_test(game_flooded_free_roam_rise_play_tests GL SOURCES rooms/FloodedFreeRoamRisePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_flooded_free_roam_rise_play_tests game_data)
