# Stage 41 played by key presses: a walker crushed under the falling block,
# and the stage started again with no runtime error.
kw_add_test(game_storm_restart_play_tests GL SOURCES rooms/StormRestartPlayTest.cpp
  BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_storm_restart_play_tests game_data)
