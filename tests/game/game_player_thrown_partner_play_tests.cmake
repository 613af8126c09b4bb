# The thrown partner by key presses: the turtle thrown behind a Ziv rider still
# marked as its thrower is sent off by the tongue, met
# while the tongue reaches out or at its full reach; thrown into stage 38b2's
# pool, it slows and rises in the water.
kw_add_test(game_player_thrown_partner_play_tests GL SOURCES rooms/PlayerThrownPartnerPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_thrown_partner_play_tests game_data)
