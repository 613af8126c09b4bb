# The bubble blower met in play by key presses: its look changing with its
# movement, its bubbles, and its death.
kw_add_test(game_bubble_blower_play_tests GL SOURCES rooms/BubbleBlowerPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bubble_blower_play_tests game_data)
