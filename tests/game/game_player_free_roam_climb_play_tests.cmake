# Two players roaming free by their own keyboard columns in stage 30, one
# climbing the pole.
kw_add_test(game_player_free_roam_climb_play_tests GL SOURCES rooms/PlayerFreeRoamClimbPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_free_roam_climb_play_tests game_data)
