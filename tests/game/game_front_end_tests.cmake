# The front end: the title scene, the press-any-button screen and its attract
# videos, the file cards and the eraser, the load-game warp.
kw_add_test(game_front_end_tests GL SOURCES frontend/FrontEndTitleTest.cpp frontend/FrontEndPictureTest.cpp frontend/FrontEndCardTest.cpp frontend/FrontEndHardModeTest.cpp
  StageFixture.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_front_end_tests game_data)
# The way from the boot logo into the first stage with the keyboard alone: a
# playing test that reads no pixel, so its frames draw on the no-op driver.
kw_add_test(game_front_end_route_tests GL SOURCES frontend/FrontEndRouteTest.cpp
  BootedGame.cpp NoRasterising.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_front_end_route_tests game_data)
# What the way in shows, drawn for real: the title room and the first stage
# in the picture the window gets, and the game executable in a window under
# a virtual X server, past the boot logo into the title room. Playing tests.
kw_add_test(game_front_end_shown_tests GL SOURCES frontend/FrontEndRouteShownTest.cpp frontend/FrontEndWindowTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
# xwd_share counts a colour in a screenshot, so the window's shots stop once
# the title shows.
add_executable(xwd_share ${CMAKE_SOURCE_DIR}/tests/support/XwdShare.cpp)
add_dependencies(game_front_end_shown_tests game_data kilnworks xwd_share)
target_compile_definitions(game_front_end_shown_tests PRIVATE
  KW_XWD_SHARE="$<TARGET_FILE:xwd_share>"
  KW_GAME_COMMAND="$<TARGET_FILE:kilnworks>"
  KW_WINDOW_SHOTS="${CMAKE_SOURCE_DIR}/tests/support/window_shots.sh")
