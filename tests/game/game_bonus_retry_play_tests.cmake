# A failed bonus room's automatic retry met in play with the keyboard: the
# room starts again with no question asked.
kw_add_test(game_bonus_retry_play_tests GL SOURCES rooms/BonusRetryPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bonus_retry_play_tests game_data)
