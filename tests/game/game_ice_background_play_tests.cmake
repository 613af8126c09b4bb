# Stage 23's ice map met in play with the keyboard, the frames drawn for real
# and read back: the backgrounds in view replayed into the ice surface by the
# background families' draw.
kw_add_test(game_ice_background_play_tests GL SOURCES rooms/IceBackgroundPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_ice_background_play_tests game_data)
