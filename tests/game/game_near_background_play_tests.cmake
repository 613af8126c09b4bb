# The stage layer set-up met in play with the keyboard. A stage with a near
# background, the frames drawn for real and read back: its background
# picture in front of the near background drawn through the fog shader, and
# the near and colour background objects the layer set-up makes. A bonus
# room with a movements layer, which the set-up hides and whose depth it
# takes, and a hidden "Hide" layer, which it leaves hidden.
kw_add_test(game_near_background_play_tests GL SOURCES rooms/NearBackgroundPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_near_background_play_tests game_data)
