# The heal that comes back after use, met in play by two players on one
# keyboard in stage 17's second bonus room: used while a player is out, it
# waits hidden until a player is struck again, and is used again.
kw_add_test(game_heal_comeback_play_tests GL SOURCES rooms/HealComebackPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_heal_comeback_play_tests game_data)
