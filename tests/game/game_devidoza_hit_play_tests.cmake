# The octopus boss fought in a chaos game started from its card: under the
# chaos immunity a stomp on it is refused and leaves it open to the same
# player's next touch within its cool-down.
kw_add_test(game_devidoza_hit_play_tests GL SOURCES rooms/DevidozaHitPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_devidoza_hit_play_tests game_data)
