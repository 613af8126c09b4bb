# The creation code of stages 24 to 48, 58, 94 and 95 with their bonus rooms
# and of the minigame rooms m3, m03, m4 and m5, each room entered through the
# real start-up.
kw_add_test(game_rooms165_tests GL SOURCES rooms/Rooms165Test.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms165_tests game_data)
