# Rarer rows met in play with the keyboard: stage 14's sky families
# drifting as their events move them, a turn on stage 30's climbable with up
# held, the path swoopers' vertical charge and trail of shots, and a
# cawbie's swoop at a rider.
kw_add_test(game_sky_climb_charge_play_tests GL SOURCES rooms/SkyClimbChargePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_sky_climb_charge_play_tests game_data)
# Both players roaming free in a game of its own: a pickup of a partner out
# of reach is refused.
kw_add_test(game_pair_pickup_play_tests GL SOURCES rooms/PairPickupPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_pair_pickup_play_tests game_data)
