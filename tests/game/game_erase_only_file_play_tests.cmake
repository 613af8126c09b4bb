# A lost one-life run's file on the title's file strip, started on a save
# area that holds it: only its erase cannon is in reach.
kw_add_test(game_erase_only_file_play_tests GL SOURCES rooms/EraseOnlyFilePlayTest.cpp
  BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_erase_only_file_play_tests game_data)
