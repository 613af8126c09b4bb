# The water line met in play by key presses alone: falls into water, a
# swimmer sinking out of a hanging body's bottom, moving water, and a
# swimmer's jump under a ledge in a pool.
kw_add_test(game_water_line_play_tests GL SOURCES rooms/WaterLinePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_water_line_play_tests game_data)
