# The climbing modes played into each other by the arrows where stage 30's
# first bonus room hangs a bar across its vertical climbable.
kw_add_test(game_climb_switch_play_tests GL SOURCES rooms/ClimbSwitchPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_climb_switch_play_tests game_data)
