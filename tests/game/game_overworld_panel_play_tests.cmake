# The overworld stage panel and its menu box played through the real
# start-up on saves a player could hold and options set on the title's
# pages: a stage complete in gold with a "!", the per-stage speedrun
# option's best time in three languages' fonts, the box at the bottom and
# at the top, a hut's cost line in the number-first language, and the
# moth's offer drawn over its sheet.
kw_add_test(game_overworld_panel_play_tests GL SOURCES overworld/OverworldPanelPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_panel_play_tests game_data)
