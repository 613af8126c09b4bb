# Two players roaming free: the partner of the one a movement marker takes
# is warped to it.
kw_add_test(game_free_roam_marker_play_tests GL SOURCES rooms/FreeRoamMarkerPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_free_roam_marker_play_tests game_data)
