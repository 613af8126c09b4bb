# Two players roaming free by their own keyboard columns, the second
# following the first as its companion: onto the pole the first climbs in
# stage 30, where it takes its own control, and thrown as a shell off the top
# of stage 51's stair, where it warps back once far below the view.
kw_add_test(game_player_free_roam_climb_play_tests GL SOURCES rooms/PlayerFreeRoamClimbPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_free_roam_climb_play_tests game_data)
