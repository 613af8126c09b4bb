# Placed controllers that must step every frame wherever the view is, played
# with the keyboard while the view stands far right of them: the second
# boss's opening and its weather going on while the player waits at the
# room's right end.
kw_add_test(game_controller_wake_play_tests GL SOURCES rooms/ControllerWakePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_controller_wake_play_tests game_data)
