# Two players roaming free: held buttons over a pause of the whole game,
# attacks made apart, the partner warped to the one who takes a goal, a
# thrown partner left behind the view pushed back towards it, a player
# slipping down a long slope for a second warped to its partner.
kw_add_test(game_player_free_roam_play_tests GL SOURCES rooms/PlayerFreeRoamPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_free_roam_play_tests game_data)
