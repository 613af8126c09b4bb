# The bonus warp-back met at its return spots by key presses.
kw_add_test(game_warpback_contacts_play_tests GL SOURCES rooms/WarpbackContactsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_warpback_contacts_play_tests game_data)
