# Options switched in the pause menu by the keys and what the stages then
# show: stage 29's psychic pieces with the particles off, stage 3's star
# checkpoint with the checkpoints removed.
kw_add_test(game_option_rows_play_tests GL SOURCES rooms/OptionRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_option_rows_play_tests game_data)
