# The stage manager's ways met in games of their own: the pause pressed
# while warping into stage 35's bonus room.
kw_add_test(game_stage_rows_own_play_tests GL SOURCES rooms/StageRowsOwnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_rows_own_play_tests game_data)
