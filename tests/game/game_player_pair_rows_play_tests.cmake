# The player's rarer rows that need both players roaming free: a carrier
# grabbing stage 30's climbable puts its partner down at its side at once,
# a player left behind warps to its partner riding the Ziv, and a warp to a
# partner at the edge of stage 42, which wraps around, and a trade ending
# in an attack after stage 38's cannon, which swaps the pair's places, and
# a warp to the partner off stage 30's hanging bar, and a player struck in
# the launch of stage 38's sweeping cannon, which keeps its own trail.
kw_add_test(game_player_pair_rows_play_tests GL SOURCES rooms/PlayerPairRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_pair_rows_play_tests game_data)
