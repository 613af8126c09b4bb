# The lamp creature played with the keyboard: the hub's lamp sent to and fro
# until it tires and the opened hut's lamp circling the warp over the hut.
kw_add_test(game_lamp_play_tests GL SOURCES rooms/LampPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_lamp_play_tests game_data)
