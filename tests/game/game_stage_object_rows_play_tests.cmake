# The stage objects' enemy looks met on the keyboard: stage 5's salamancer
# through its psychic time to its closing look.
kw_add_test(game_stage_object_rows_play_tests GL SOURCES rooms/StageObjectRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_object_rows_play_tests game_data)
