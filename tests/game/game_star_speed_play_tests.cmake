# The star-speed achievement met by key presses: a jump off the interactions
# room's belt into the hard-mode sign over it, whose open choice holds the
# game still while the count runs on.
kw_add_test(game_star_speed_play_tests GL SOURCES rooms/StarSpeedPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_star_speed_play_tests game_data)
