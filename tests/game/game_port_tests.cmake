# The platform port controller, the console save blob, achievements, console
# services and activities, and the screenshot object.
kw_add_test(game_port_tests SOURCES frontend/PortTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack)
