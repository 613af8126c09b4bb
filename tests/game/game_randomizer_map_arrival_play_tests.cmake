# A randomizer game whose shuffled stage belongs to another map: its goal
# leads to that map, where the token comes in at the map's own start.
kw_add_test(game_randomizer_map_arrival_play_tests GL SOURCES rooms/RandomizerMapArrivalPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_randomizer_map_arrival_play_tests game_data)
