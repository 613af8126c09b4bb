# Drawing met in play with the keyboard, the frames drawn for real and read
# back: a player in stage 8's dark opaque pool seen as a silhouette.
kw_add_test(game_drawn_rows_play_tests GL SOURCES rooms/DrawnRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_drawn_rows_play_tests game_data)
