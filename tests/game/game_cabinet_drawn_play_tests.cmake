# The arcade hub's cabinets read back from the frames drawn: a title card,
# the fade it lays and a cartridge pressed in.
kw_add_test(game_cabinet_drawn_play_tests GL SOURCES rooms/CabinetDrawnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_cabinet_drawn_play_tests game_data)
