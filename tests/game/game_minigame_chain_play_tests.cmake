# The minigame chain of stomps played by key presses: a leap of the charged
# leap minigame onto a row of bees, bounced from one to the next without
# landing, each award doubling, up to the extra life at the chain's cap; and
# the first award's floating text through its end sprite and a pause.
kw_add_test(game_minigame_chain_play_tests GL SOURCES rooms/MinigameChainPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_minigame_chain_play_tests game_data)
