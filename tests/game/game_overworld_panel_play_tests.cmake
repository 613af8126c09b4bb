# The overworld stage panel and its menu box played through the real
# start-up.
kw_add_test(game_overworld_panel_play_tests GL SOURCES overworld/OverworldPanelPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_panel_play_tests game_data)
