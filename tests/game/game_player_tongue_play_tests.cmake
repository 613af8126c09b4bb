# The Ziv's tongue met by a thrown partner: the rider still marked as the
# thrower in stage 38, the turtle thrown behind it, is sent off by the tongue.
kw_add_test(game_player_tongue_play_tests GL SOURCES rooms/PlayerTonguePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_tongue_play_tests game_data)
