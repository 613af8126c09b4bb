# Rarer rows met in play with the keyboard and a second player's keys:
# stage 14's sky families drifting as their events move them, a turn on
# stage 30's climbable with up held, a pickup refused to a partner out of
# reach, and the path swoopers' vertical charge and trail of shots.
kw_add_test(game_sky_climb_charge_play_tests GL SOURCES rooms/SkyClimbChargePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_sky_climb_charge_play_tests game_data)
