# A minigame entered from its hub cabinet on a resumed file and played to
# its results, won (also with every coin) and lost, and out by the results
# menu to the hub; and
# the auto-runner, the swimmer and the leaping minigame, won by jumps and
# leaps into their goals, to their results.
kw_add_test(game_minigame_results_play_tests GL SOURCES rooms/MinigameResultsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_minigame_results_play_tests game_data)
