# The big saws met in play by key presses: a warp to the partner flown
# through one, and a turned-back shell met by one again on its way off.
kw_add_test(game_hazard_pass_play_tests GL SOURCES rooms/HazardPassPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_hazard_pass_play_tests game_data)
