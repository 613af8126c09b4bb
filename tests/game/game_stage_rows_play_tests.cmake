# The stage layers the game reads by name, as the rooms a player enters hold
# them: the colour background the title and the bonus rooms tint.
kw_add_test(game_stage_rows_play_tests GL SOURCES rooms/StageRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_rows_play_tests game_data)
# The weather zones as the players meet them on the floor: stage 20's
# blizzard, brought on by the rider, and stage 18's rain and snow; stage 44's
# blizzard up its stair, ended by the zone on the top step.
kw_add_test(game_weather_play_tests GL SOURCES rooms/WeatherPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_weather_play_tests game_data)

# Stage 41's storm zone on its floor: the lightning it brings and the
# day-night's flashes.
kw_add_test(game_storm_zone_play_tests GL SOURCES rooms/StormZonePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_storm_zone_play_tests game_data)

# The sky and the lights as the players meet them: a colour zone's blend
# that ends past its whole, and lit scenery under the day-night's spotlight.
kw_add_test(game_sky_light_play_tests GL SOURCES rooms/SkyLightPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_sky_light_play_tests game_data)
