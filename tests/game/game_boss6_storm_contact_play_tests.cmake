# The sixth boss's fight played by keys to the chase, where the Ruzova
# avatar is steered into the storm, beside the whole encounter's program.
kw_add_test(game_boss6_storm_contact_play_tests GL SOURCES bosses/encounters/Boss6StormContactPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_storm_contact_play_tests game_data)
