# The stage scripts met in play: the Ziv and Rivaza riders' speed counts with the
# particles switched off in the options.
kw_add_test(game_stage_scripts_play_tests GL SOURCES rooms/StageScriptsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_scripts_play_tests game_data)
