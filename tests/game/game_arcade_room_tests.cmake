# The arcade hub's furniture: the door and stools, the jukebox and posters
# with the menu they open, the figure shelf and action figures, the sign and
# the lights, each run in a stage room over whole frames on the stand-in
# package.
kw_add_test(game_arcade_room_tests SOURCES arcade/ArcadeRoomTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
