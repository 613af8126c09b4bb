# Water, lava and platform rows met in play by key presses alone: an enemy
# walking into lava, the stingray carrying a rider down, the spout's collapse,
# the pillar platforms struck, the lamp's path back, the grapple flower and
# the spout thrown into a wall standing clear of it.
kw_add_test(game_water_rows_play_tests GL SOURCES rooms/WaterRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_water_rows_play_tests game_data)
