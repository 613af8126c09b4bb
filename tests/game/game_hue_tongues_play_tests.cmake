# Two players on Hues, each let out of a statue of its own, shooting their
# tongues into each other: each tongue latches onto the other.
kw_add_test(game_hue_tongues_play_tests GL SOURCES rooms/HueTonguesPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_hue_tongues_play_tests game_data)
