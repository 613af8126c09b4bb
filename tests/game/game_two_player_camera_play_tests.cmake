# The two-player marker the camera follows, met with two players roaming
# free: pinned on the one riding a bucket on the current.
kw_add_test(game_two_player_camera_play_tests GL SOURCES rooms/TwoPlayerCameraPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_two_player_camera_play_tests game_data)
