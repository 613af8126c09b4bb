# The stage Ruzova met in play with the keyboard: it runs off from a player
# who comes near.
kw_add_test(game_stage_appearance_play_tests GL SOURCES rooms/StageAppearancePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_appearance_play_tests game_data)
