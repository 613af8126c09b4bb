# Ground pounds on the bosses played by key presses, the first stage's turtle
# in the party and leading.
kw_add_test(game_boss_pound_play_tests GL SOURCES bosses/encounters/BossPoundPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss_pound_play_tests game_data)
