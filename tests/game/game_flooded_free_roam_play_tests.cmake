# Stage 28 flooded by its rising water, two players roaming free in it by
# key presses: a swimmer sinking far under the view is held where it is.
kw_add_test(game_flooded_free_roam_play_tests GL SOURCES rooms/FloodedFreeRoamPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_flooded_free_roam_play_tests game_data)
