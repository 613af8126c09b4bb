# The stage Viraz and the stage Ruzova met in play with the keyboard: the
# Viraz knocked out of its flight, the Ruzova running off.
kw_add_test(game_stage_appearance_play_tests GL SOURCES rooms/StageAppearancePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_appearance_play_tests game_data)
