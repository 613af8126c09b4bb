# The creation code of stages 16 to 22, the secret-exit rooms and the bonus
# rooms of stages 26, 30, 36, 37, 47, 50, 55 and 61, each room entered through
# the real start-up.
kw_add_test(game_rooms164b_tests GL SOURCES rooms/Rooms164bTest.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms164b_tests game_data)
