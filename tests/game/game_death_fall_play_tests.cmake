# A dead player's fall met in play with the keyboard: killed upside down on
# stage 30's sticky ceiling.
kw_add_test(game_death_fall_play_tests GL SOURCES rooms/DeathFallPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_death_fall_play_tests game_data)
