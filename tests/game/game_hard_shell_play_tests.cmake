# The hard shells of stage 16's third bonus room played by key presses: each
# patrols its path facing one way for good, the saw shells make the saw
# sound loud, hurt a jump into them with their hurt sound and turn a thrown
# turtle aside, the third's face turns an attack aside, and a walker that
# meets a saw shell is hurt by it.
kw_add_test(game_hard_shell_play_tests GL SOURCES rooms/HardShellPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_hard_shell_play_tests game_data)
