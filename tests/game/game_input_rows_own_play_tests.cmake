# The game started under the locales of other countries' desktops, each
# played by keys: no pixel is read, so the frames draw on the no-op driver.
kw_add_test(game_input_rows_own_play_tests GL SOURCES rooms/InputRowsOwnPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_input_rows_own_play_tests game_data)
