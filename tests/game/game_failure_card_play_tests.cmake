# The bonus warp's failure card of a one-character game read back from the
# frames drawn: only the lone character's piece of the card shows.
kw_add_test(game_failure_card_play_tests GL SOURCES rooms/FailureCardPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_failure_card_play_tests game_data)
