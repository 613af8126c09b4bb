# Placed events played far from where they stand with the keyboard, the
# view at the room's right end: stage 28's chaser charging on at a player by
# the magma well, the chasers of its first and third bonus rooms going on,
# and stage 14's raybow flock drifting on through the ship scene.
kw_add_test(game_chase_far_play_tests GL SOURCES rooms/ChaseFarPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_chase_far_play_tests game_data)
