# The Rirar of stage 49 jumped on land by key presses: its landing sound
# and dust.
kw_add_test(game_rirar_landing_play_tests GL SOURCES rooms/RirarLandingPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rirar_landing_play_tests game_data)
