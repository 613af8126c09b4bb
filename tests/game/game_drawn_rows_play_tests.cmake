# Drawing and the HUD met in play with the keyboard, the frames drawn for real
# and read back: a player in stage 8's dark opaque pool seen as a silhouette,
# and stage 23's first comet shard taken on its own flashing in the HUD (in a
# program of its own: the shard found stays found for the game's later cases).
kw_add_test(game_drawn_rows_play_tests GL SOURCES rooms/DrawnRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_drawn_rows_play_tests game_data)
