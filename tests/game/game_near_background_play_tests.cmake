# A stage with a near background met in play with the keyboard, the frames
# drawn for real and read back: its background picture in front of the near
# background drawn through the fog shader, and the near and colour
# background objects the layer set-up makes.
kw_add_test(game_near_background_play_tests GL SOURCES rooms/NearBackgroundPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_near_background_play_tests game_data)
