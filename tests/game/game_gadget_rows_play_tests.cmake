# Stage gadgets met in play by key presses alone.
kw_add_test(game_gadget_rows_play_tests GL SOURCES rooms/GadgetRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_gadget_rows_play_tests game_data)
