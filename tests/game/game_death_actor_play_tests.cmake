# The bodies beaten enemies leave, met by key presses: the looping walker's,
# which stays with its death puff, and the corker's, thrown up and back.
kw_add_test(game_death_actor_play_tests GL SOURCES rooms/DeathActorPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_death_actor_play_tests game_data)
