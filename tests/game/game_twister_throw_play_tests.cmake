# Stage 35's twister met by a partner thrown into it in a party game.
kw_add_test(game_twister_throw_play_tests GL SOURCES rooms/TwisterThrowPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_twister_throw_play_tests game_data)
