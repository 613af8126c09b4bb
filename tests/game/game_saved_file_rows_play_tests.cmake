# Rows played from a save area a player holds: a lost one-life run's file
# on the title's file strip, only its erase cannon in reach; and stage 21's
# second slot's music zone met past a checkpoint the checkpoint assist made.
kw_add_test(game_saved_file_rows_play_tests GL SOURCES rooms/SavedFileRowsPlayTest.cpp
  BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_saved_file_rows_play_tests game_data)
