# The climbing minigame's meter played by key presses: filled to its drop,
# the climb's sound on its frames, and a knock-back against a wall.
kw_add_test(game_climb_meter_play_tests GL SOURCES rooms/ClimbMeterPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_climb_meter_play_tests game_data)
