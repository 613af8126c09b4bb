# The first stage's eggs met in play with the keyboard: the intro's egg
# hiding the players inside it, and the eggs on the floor hatched by
# attacks on a file that has completed the main game; stage 44's cloud coins
# turned into platforms on a file that has collected some; and, on a file
# holding progress, stage 3's ruined moth hut, whose opened exit launches a
# jumping player to the seventh map; and, in the title room, the file eraser
# struck past the cards, which lets file 0's card erase its save.
kw_add_test(game_egg_play_tests GL SOURCES rooms/EggPlayTest.cpp rooms/CloudCoinPlayTest.cpp rooms/ProgressPlayTest.cpp rooms/FileEraserPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_egg_play_tests game_data)
