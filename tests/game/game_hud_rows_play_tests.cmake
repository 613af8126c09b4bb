# The in-stage HUD met in play by key presses and read back from the frames
# drawn: the tag pause's dimming and the partner blinking over it, and the
# assist icons' second row.
kw_add_test(game_hud_rows_play_tests GL SOURCES rooms/HudRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_hud_rows_play_tests game_data)
