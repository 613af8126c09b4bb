# A randomizer game on a seed a player may set: a moth hut behind a map
# marker, a comet shard whose search for a spot gives up, and an enemy kept
# clear of the cannons beside it.
kw_add_test(game_randomizer_spots_play_tests GL SOURCES rooms/RandomizerSpotsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_randomizer_spots_play_tests game_data)
