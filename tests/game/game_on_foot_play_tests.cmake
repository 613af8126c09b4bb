# The players' moves on foot played with the keyboard, the turtle brought into
# the party in stage 1: stage 30's sticky wall and vertical climbable jumped
# off with an arrow held, the turtle's launch with the duck on its back and
# the duck's throw of the turtle at the sticky wall.
kw_add_test(game_on_foot_play_tests GL SOURCES rooms/OnFootPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_on_foot_play_tests game_data)
