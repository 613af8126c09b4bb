# A pad rebind while the game's window loses the focus and gets it back: the
# game in a window of its own on a virtual X server, the focus moved by the
# X server. No pixel is read, so the frames draw on the no-op driver.
kw_add_test(game_pad_rebind_focus_play_tests GL XVFB SOURCES rooms/PadRebindFocusPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_pad_rebind_focus_play_tests game_data)
