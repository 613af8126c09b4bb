# The second boss's box played against by key presses: its charge after a
# stomp on either half sets off away from the player's side of its middle,
# and its turn at the wall keeps it where it stopped.
kw_add_test(game_boss2_box_play_tests GL SOURCES bosses/encounters/Boss2BoxPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss2_box_play_tests game_data)
