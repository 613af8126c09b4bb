# Two players roaming free on one keyboard in a stage that turns them both
# into a mount: each still steers its own mount by its own keys.
kw_add_test(game_free_roam_mount_play_tests GL SOURCES rooms/FreeRoamMountPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_free_roam_mount_play_tests game_data)
