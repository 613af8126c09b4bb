# Drawing met in play with the keyboard, the frames drawn for real and read
# back: the Hue ridden and curled by the turtle.
kw_add_test(game_draw_rows_play_tests GL SOURCES rooms/DrawRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_draw_rows_play_tests game_data)
# The first boss's hat falling back after its defeat and worn again, on a
# game of its own on a save of the stages before it cleared.
kw_add_test(game_boss_hat_play_tests GL SOURCES rooms/BossHatPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss_hat_play_tests game_data)
