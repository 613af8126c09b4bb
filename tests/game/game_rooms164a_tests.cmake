# The creation code of the overworld maps and of the rooms of stages 10 to 13
# and 15, each room entered through the real start-up.
kw_add_test(game_rooms164a_tests GL SOURCES rooms/Rooms164aTest.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms164a_tests game_data)
