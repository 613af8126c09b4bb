# The bonus rooms' HUD met in play with the keyboard, the frames drawn for
# real and read back: the time-up banner of stage 2's third bonus room.
kw_add_test(game_drawn_bonus_play_tests GL SOURCES rooms/DrawnBonusPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_drawn_bonus_play_tests game_data)
