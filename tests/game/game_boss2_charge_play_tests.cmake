# The second boss's charge after a stomp from in front and from behind, played
# by key presses: it sets off away from the player's side of its middle.
kw_add_test(game_boss2_charge_play_tests GL SOURCES bosses/encounters/Boss2ChargePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss2_charge_play_tests game_data)
