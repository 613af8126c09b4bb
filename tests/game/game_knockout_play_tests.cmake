# A player knocked out of its partner in play, by key presses alone: the
# knocked-out body's path and the struck player's way back into play; and
# the tumbling body of a death in the auto-runner minigame; the heal of a
# timed bonus room, taken from a player who comes with its partner.
kw_add_test(game_knockout_play_tests GL SOURCES rooms/KnockOutPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_knockout_play_tests game_data)
