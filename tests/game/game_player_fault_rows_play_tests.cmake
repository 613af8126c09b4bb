# Faults seen in play, each played by input: a rider carrying the Ziv into
# a minigame.
kw_add_test(game_player_fault_rows_play_tests GL SOURCES rooms/PlayerFaultRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_fault_rows_play_tests game_data)
