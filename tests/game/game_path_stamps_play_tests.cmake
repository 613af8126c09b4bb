# The first map's path revealed after the intro is played to its goal with
# the keyboard: each stamp of the path plays its frames once.
kw_add_test(game_path_stamps_play_tests GL SOURCES rooms/PathStampsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_path_stamps_play_tests game_data)
