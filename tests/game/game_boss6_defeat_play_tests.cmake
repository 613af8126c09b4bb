# The storm fight of stage 43 lost by keys in the chase: the Ruzova avatar
# steered into the storm until its points are gone, and the stage restarted.
kw_add_test(game_boss6_defeat_play_tests GL SOURCES bosses/encounters/Boss6DefeatPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_defeat_play_tests game_data)
