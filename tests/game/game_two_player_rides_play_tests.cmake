# Platforms ridden by two players roaming free, by key presses alone: stage
# 29's moving platform carrying both to its end and back, and its falling
# platform, propeller platform and sinking block taking both down, and stage
# 27's snow pillar platform lifting the partner on it to its ring.
kw_add_test(game_two_player_rides_play_tests GL SOURCES rooms/TwoPlayerRidesPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_two_player_rides_play_tests game_data)
