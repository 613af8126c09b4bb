# The creation code of stages 1, 2, 5, 7 and 14 and of five bonus rooms, each
# room entered through the real start-up.
kw_add_test(game_rooms161_tests GL SOURCES rooms/Rooms161Test.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms161_tests game_data)
