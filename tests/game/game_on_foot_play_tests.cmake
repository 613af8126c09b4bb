# The players' moves on foot played with the keyboard, the turtle brought into
# the party in stage 1: stage 30's sticky wall and vertical climbable jumped
# off with an arrow held, its bar jumped from, an arrow while climbing, the
# turtle's launch with the duck on its back, the duck's throw of the turtle at
# the sticky wall, a throw upside down on the sticky ceiling, the turtle's
# pound turned, the glide taken up again and a jump out of an attack; the
# turtle thrown into stage 28's bonus lava; the duck's glide off stage 53's
# high step down to the floor, framed by the camera.
kw_add_test(game_on_foot_play_tests GL SOURCES rooms/OnFootPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_on_foot_play_tests game_data)
