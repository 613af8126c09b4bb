# The hard shells of stage 57's bonus room played by key presses: each
# patrols its path facing one way for good, the saw shells make the saw
# sound loud and hurt a jump into them with their hurt sound, and the
# third's face turns an attack aside.
kw_add_test(game_hard_shell_play_tests GL SOURCES rooms/HardShellPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_hard_shell_play_tests game_data)
