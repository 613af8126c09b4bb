# The locodile in stage 40's second bonus room ridden by key presses: a
# player lands on it, pushes it down and rides it on the tide; and stage
# 41's locodiles, held by the waiting twister, sink out of water and rise
# in it up to their limits.
kw_add_test(game_locodile_ride_play_tests GL SOURCES rooms/LocodileRidePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_locodile_ride_play_tests game_data)
