# The creation code of stages 6, 11, 31, 40, 47, 50 and 55 and of eleven
# bonus rooms, each room entered through the real start-up.
kw_add_test(game_rooms163b_tests GL SOURCES rooms/Rooms163bTest.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms163b_tests game_data)
