# The sixth boss's fight played by keys into the octopus avatar's fight,
# where the storm's clouds drift and fade, and the storm flies in across
# scenery drawn in front of it.
kw_add_test(game_boss6_storm_clouds_play_tests GL SOURCES bosses/encounters/Boss6StormCloudsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_storm_clouds_play_tests game_data)
