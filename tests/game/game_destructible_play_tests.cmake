# Crates and a breakable wall broken in play with the keyboard: a crate by an
# attack, a ground pound, a head hit, a thrown turtle and a knocked taptap in
# stage 33, a crate by Ziv's tongue in stage 47, a wall by the first mount's
# dash in stage 46.
kw_add_test(game_destructible_play_tests GL SOURCES rooms/DestructiblePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_destructible_play_tests game_data)
# Enemies met in play: a thrill-neck cannon enemy riding a cannon in stage 38,
# the harmless walker bumping the player in stage 36.
kw_add_test(game_enemy_gadget_play_tests GL SOURCES rooms/EnemyGadgetPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_gadget_play_tests game_data)
