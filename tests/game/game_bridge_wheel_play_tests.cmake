# Stage 10's bridge wheel struck in play with the keyboard: its turn through
# its frames, its ticks and its click to rest.
kw_add_test(game_bridge_wheel_play_tests GL SOURCES rooms/BridgeWheelPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bridge_wheel_play_tests game_data)
