# The minigame rooms played by key presses, each mode over the pieces its run
# meets (the pool of the charged leap, the boost and the sticky floor of the
# run, the salamancer of the climb, the island of the swim and a life lost
# past its checkpoint, the timed run's clock down to its end), the HUD's
# marker and clock, and the grapple flowers of stage 47 met riding Ziv.
kw_add_test(game_minigame_play_tests GL SOURCES rooms/MinigamePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_minigame_play_tests game_data)
