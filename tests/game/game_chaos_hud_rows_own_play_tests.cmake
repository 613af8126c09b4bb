# Chaos games played in stages with the gadgets the modifiers act on, from
# the title's chaos card, until the modifier comes: no pixel is read.
kw_add_test(game_chaos_hud_rows_own_play_tests GL SOURCES chaos/ChaosHudRowsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_chaos_hud_rows_own_play_tests game_data)
