# The camera: follow and framing, view output, the hand-over to the parallax
# layers, its step, and the zones, triggers and magnets that steer it.
kw_add_test(game_camera_tests SOURCES camera/CameraTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
