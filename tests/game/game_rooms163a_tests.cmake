# The creation code of stages 3, 4, 9 and 51, of the minigame stages s91 to
# s93 and of the arcade, each room entered through the real start-up.
kw_add_test(game_rooms163a_tests GL SOURCES rooms/Rooms163aTest.cpp rooms/RoomCodeFixture.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rooms163a_tests game_data)
