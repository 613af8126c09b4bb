# The front end: the title scene, the press-any-button screen and its attract
# videos, the file cards and the eraser, the load-game warp, and the way from
# the boot logo into the first stage with the keyboard alone.
kw_add_test(game_front_end_tests GL SOURCES FrontEndRouteTest.cpp FrontEndTitleTest.cpp FrontEndPictureTest.cpp FrontEndCardTest.cpp FrontEndHardModeTest.cpp
  StageFixture.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
# The game executable in a window under a virtual X server.
target_sources(game_front_end_tests PRIVATE FrontEndWindowTest.cpp)
add_dependencies(game_front_end_tests game_data kilnworks)
target_compile_definitions(game_front_end_tests PRIVATE
  KW_GAME_COMMAND="$<TARGET_FILE:kilnworks>"
  KW_WINDOW_SHOTS="${CMAKE_SOURCE_DIR}/tests/support/window_shots.sh")
