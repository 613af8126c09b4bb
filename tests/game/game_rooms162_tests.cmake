# The creation code of stages 8, 23, 26, 27, 29, 30, 36, 37 and 56, rooms m1
# and m2, the demo's level select, the template rooms and their bonus rooms,
# each room entered through the real start-up.
kw_add_test(game_rooms162_tests GL SOURCES rooms/Rooms162Test.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms162_tests game_data)
