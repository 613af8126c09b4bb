# Two players roaming free on one keyboard in stages 46 and 49, which turn
# the players into a mount: the second takes the mount, the first rides
# hidden behind it, and its own keys do not take it off.
kw_add_test(game_free_roam_mount_play_tests GL SOURCES rooms/FreeRoamMountPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_free_roam_mount_play_tests game_data)
