# The creation code of stages 45 to 60, their bonus rooms and secret exits,
# and s18x, each room entered through the real start-up.
kw_add_test(game_rooms166_tests GL SOURCES rooms/Rooms166Test.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms166_tests game_data)
