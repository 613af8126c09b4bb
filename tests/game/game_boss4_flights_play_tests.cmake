# The fourth boss's flights left to run out by a player who keeps out of
# their way: the way back and the next wave, the last phase's cannon fired
# on every rise, and the short opening met again after a death in the fight.
kw_add_test(game_boss4_flights_play_tests GL SOURCES bosses/encounters/Boss4FlightsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss4_flights_play_tests game_data)
