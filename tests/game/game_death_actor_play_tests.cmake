# The bodies beaten enemies leave, met by key presses: the looping walker's,
# which stays with its death puff; the corker's, thrown up from above where
# it stood; a minchi's beaten in a puddle, thrown out of it and back in.
kw_add_test(game_death_actor_play_tests GL SOURCES rooms/DeathActorPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_death_actor_play_tests game_data)
