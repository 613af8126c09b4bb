# Moth-hut mode's hint for a comet shard behind one of the third boss's
# arena warps, bought on stage 25's marker: the warp is brought down to the
# boss's anchor and the moth is sent to it.
kw_add_test(game_moth_bonus_warp_play_tests GL SOURCES rooms/MothBonusWarpPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_moth_bonus_warp_play_tests game_data)
