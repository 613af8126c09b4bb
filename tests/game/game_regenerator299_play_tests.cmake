# Stage 9's regenerating walker met by key presses: the killing hit that
# leaves it regrowing, the hit it refuses meanwhile, the splash a player
# touching it makes, its regrowth poses and sound, and its coming back.
kw_add_test(game_regenerator299_play_tests GL SOURCES rooms/Regenerator299PlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_regenerator299_play_tests game_data)
