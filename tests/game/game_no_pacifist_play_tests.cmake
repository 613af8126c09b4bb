# The harmless still enemies behind stage 60's start played by key presses:
# their bumps, their deaths, the pacifist run they leave whole and the goal
# that records it; and jumps onto kinds that share a kin's rules.
kw_add_test(game_no_pacifist_play_tests GL SOURCES rooms/NoPacifistPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_no_pacifist_play_tests game_data)
