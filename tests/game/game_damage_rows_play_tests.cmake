# Deaths and respawns at a checkpoint made by the checkpoint assist's key,
# met in play with the keyboard: the respawn in a secret room.
kw_add_test(game_damage_rows_play_tests GL SOURCES rooms/DamageRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_damage_rows_play_tests game_data)
