# Drawing met in play with the keyboard, the frames drawn for real and read
# back: the Hue ridden and curled by the turtle.
kw_add_test(game_draw_rows_play_tests GL SOURCES rooms/DrawRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_draw_rows_play_tests game_data)
# The same on games of their own, each on a save area a player could hold:
# the first boss's hat falling back after its defeat and worn again, and a
# buffed enemy replayed into stage 23's ice map by two players.
kw_add_test(game_draw_rows_own_play_tests GL SOURCES rooms/DrawRowsOwnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_draw_rows_own_play_tests game_data)
