# The interactions test room's collision view played with the mouse: its held
# buttons pull the players toward it.
kw_add_test(game_collision_view_play_tests GL SOURCES rooms/CollisionViewPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_collision_view_play_tests game_data)
