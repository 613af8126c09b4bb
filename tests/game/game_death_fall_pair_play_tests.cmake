# A dead player's fall beside its partner met in play with the keyboard: on a
# soul-linked file, the duck killed on stage 30's sticky ceiling with its
# throw held falls onto the shell.
kw_add_test(game_death_fall_pair_play_tests GL SOURCES rooms/DeathFallPairPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_death_fall_pair_play_tests game_data)
