# The locodile in stage 40's second bonus room pushed by a fall against its
# side while the tide lowers it: the push adds to its sinking.
kw_add_test(game_locodile_push_play_tests GL SOURCES rooms/LocodilePushPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_locodile_push_play_tests game_data)
