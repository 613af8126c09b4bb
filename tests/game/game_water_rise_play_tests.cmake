# Stage 28's rising water played up to its top by key presses alone, where
# it slows to a stop and stays.
kw_add_test(game_water_rise_play_tests GL SOURCES rooms/WaterRisePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_water_rise_play_tests game_data)
