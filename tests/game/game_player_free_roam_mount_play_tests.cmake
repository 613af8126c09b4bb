# Two players roaming free by their own keyboard columns, one riding stage
# 16's Ziv: the other warps onto the mount behind it as its companion, and
# hops off again by its own keys, taking over.
kw_add_test(game_player_free_roam_mount_play_tests GL SOURCES rooms/PlayerFreeRoamMountPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_free_roam_mount_play_tests game_data)
