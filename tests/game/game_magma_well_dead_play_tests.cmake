# Stage 28's magma well left dormant by a dead body that falls onto it: a
# game of its own runs the stage from its start.
kw_add_test(game_magma_well_dead_play_tests GL SOURCES rooms/MagmaWellDeadPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_magma_well_dead_play_tests game_data)
