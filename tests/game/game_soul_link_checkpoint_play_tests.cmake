# A soul-linked stage entered from the map by both characters at the
# checkpoint a run through it saved: the checkpoint holds the players until
# the link has played, then opens and launches them.
kw_add_test(game_soul_link_checkpoint_play_tests GL SOURCES rooms/SoulLinkCheckpointPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_soul_link_checkpoint_play_tests game_data)
