# Deaths and respawns met in play with the keyboard: the one-life run ended
# by its first death, and the checkpoint made by the assist's key far from a
# stage's own flag, to which the pause menu sends the player back; a hit
# that brings a partner flying to the struck player there at once; a rider
# falling down a pit with its mount.
kw_add_test(game_damage_rows_play_tests GL SOURCES rooms/DamageRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_damage_rows_play_tests game_data)
