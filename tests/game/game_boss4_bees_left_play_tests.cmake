# The fourth boss beaten by the thrown turtle while bees of its last waves
# are still out of view, played by key presses through the real start-up.
kw_add_test(game_boss4_bees_left_play_tests GL SOURCES bosses/encounters/Boss4BeesLeftPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss4_bees_left_play_tests game_data)
