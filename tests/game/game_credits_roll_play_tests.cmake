# The end credits played by key presses: the roll sped by a held jump to its
# closing text, the hold cut short and the way out to the title, and pause
# pressed during the roll.
kw_add_test(game_credits_roll_play_tests GL SOURCES rooms/CreditsRollPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_credits_roll_play_tests game_data)
