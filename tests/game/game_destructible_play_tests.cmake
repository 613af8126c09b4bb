# Crates and a breakable wall broken in play with the keyboard: a crate by an
# attack, a ground pound, a head hit, a thrown turtle, a knocked taptap and
# the turtle's drop-dash in stage 33, a crate by Ziv's tongue in stage 47, a
# wall by the first mount's dash in stage 46; stage 29's trapdoor pounded open
# and landed on, and stage 35's bonus room's, under a sticky zone, pounded
# open; the turtle's pound, drop-dash (also high over stage 30's
# floor), launch and carries out of an attack, and its spent drop-dash's
# steady grey with flashes switched off in the options.
kw_add_test(game_destructible_play_tests GL SOURCES rooms/DestructiblePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_destructible_play_tests game_data)
# Enemies meeting stage gadgets in play: a thrill-neck cannon enemy riding a
# cannon in stage 38, a staunchin and a knocked taptap setting off attack
# pillars and wheels (the taptap taking coins, ringing a bell and spinning an
# anemometer on its way) in stage 13, a path swooper's charge in stage 15, and
# stage 25's bumper bumping a player.
kw_add_test(game_enemy_gadget_play_tests GL SOURCES rooms/EnemyGadgetPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_gadget_play_tests game_data)
