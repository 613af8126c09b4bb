# Stage gadgets met in play on games of their own: the moth's coin search in
# a randomizer game.
kw_add_test(game_gadget_rows_own_play_tests GL SOURCES rooms/GadgetRowsOwnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_gadget_rows_own_play_tests game_data)
