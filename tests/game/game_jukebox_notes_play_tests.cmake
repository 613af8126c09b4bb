# The arcade hub's jukebox played with the particles switched off in the
# options by the keys.
kw_add_test(game_jukebox_notes_play_tests GL SOURCES rooms/JukeboxNotesPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_jukebox_notes_play_tests game_data)
