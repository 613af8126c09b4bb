# The sixth boss's chase played by keys until a beetle of the waves comes in
# the armoured look (in a program of its own, beside the departure's).
kw_add_test(game_boss6_beetles_play_tests GL SOURCES bosses/encounters/Boss6BeetlesPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_beetles_play_tests game_data)
