# Cannons met in play with the keyboard: a player walks into stage 38's
# cannons, is held, aimed and shot out, flies and lands; the two swinging
# manual cannons of stage 24's first bonus room take a jump only at the aims
# they allow.
kw_add_test(game_cannon_play_tests GL SOURCES rooms/CannonPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_cannon_play_tests game_data)
