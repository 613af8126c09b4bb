# Held buttons over a pause of the whole game, in two-player free roam.
kw_add_test(game_player_locks_play_tests GL SOURCES rooms/PlayerLocksPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_locks_play_tests game_data)
