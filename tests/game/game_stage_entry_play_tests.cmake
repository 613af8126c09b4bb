# The moth hut room's entry zone walked onto on a file's save, its hut
# wanting coins or holding all of them.
kw_add_test(game_stage_entry_play_tests GL SOURCES rooms/StageEntryPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_entry_play_tests game_data)
