# A contact played from a step of ground in a game of its own: stage 27's
# snow minchi met from above by an attack dash off the step behind it.
kw_add_test(game_step_contact_play_tests GL SOURCES rooms/StepContactPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_step_contact_play_tests game_data)
