# The Vorido ridden out of stage 38b2's pool onto the floor by key presses.
kw_add_test(game_vorido_land_play_tests GL SOURCES rooms/VoridoLandPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_vorido_land_play_tests game_data)
