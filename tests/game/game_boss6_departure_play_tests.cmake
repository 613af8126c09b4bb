# The sixth boss's chase played to the departure by keys, beside the whole
# encounter's program: the chase's beetles and the leader's resting point.
kw_add_test(game_boss6_departure_play_tests GL SOURCES bosses/encounters/Boss6DeparturePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_departure_play_tests game_data)
