# Stage 26's cassette met in its rare look by key presses: the stage started
# again from the pause menu until the look comes, then drawn, read back and
# taken (in a program of its own: the record taken stays on the file).
kw_add_test(game_cassette_look_play_tests GL SOURCES rooms/CassetteLookPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_cassette_look_play_tests game_data)
