# The instances rooms' own routines name, played: stage 4's wait zone and
# the auto-runner's despawn zones acting on the pairs they hold, its zones
# naming the ekkobra, the comet coin statue's reward.
kw_add_test(game_named_targets_play_tests GL SOURCES rooms/NamedTargetsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_named_targets_play_tests game_data)
