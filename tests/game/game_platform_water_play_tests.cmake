# Water bodies met in play with the keyboard, the frames drawn for real and
# read back: stage 35's fountain come into view and its tall fountain's rise
# and fall, and the first moth hut's lamp in the water it waits in.
kw_add_test(game_platform_water_play_tests GL SOURCES rooms/PlatformWaterPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_platform_water_play_tests game_data)
