# The turtle, brought in in a game of its own through the first stage, against
# the enemies of the stages: thrown into them, bumped, deflected.
kw_add_test(game_companion_contacts_play_tests GL SOURCES rooms/CompanionContactsPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_companion_contacts_play_tests game_data)
