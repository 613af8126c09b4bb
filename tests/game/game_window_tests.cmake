# The game executable in its window on a virtual X server, played with key
# presses sent through the X server's test extension. Each case is a game
# process of up to a minute, drawing in one thread (LP_NUM_THREADS, see
# tests/CMakeLists.txt): it takes about one core, and runs beside the other
# programs. Its keys are held and its waits end on what the game shows, each
# within a limit, so that it holds at whatever speed the game gets to run.
# The cases are independent and each takes its minute or less: each is a
# program of its own, so that ctest runs them side by side (and a program of
# one case has no second order to run it in). The route from the boot logo
# is one source, built for each window manager it runs under.
function(kw_game_window_test target source)
  kw_add_test(${target} SOURCES ${source} LIBS game_package runner_os)
  add_dependencies(${target} game_data kilnworks xwd_share)
  target_compile_definitions(${target} PRIVATE
    KW_XWD_SHARE="$<TARGET_FILE:xwd_share>"
    KW_GAME_COMMAND="$<TARGET_FILE:kilnworks>"
    KW_WINDOW_KEYS="${CMAKE_SOURCE_DIR}/tests/support/window_keys.sh"
    ${ARGN})
endfunction()
kw_game_window_test(game_window_tests WindowRouteTest.cpp KW_WINDOW_MANAGER="none")
kw_game_window_test(game_window_openbox_tests WindowRouteTest.cpp KW_WINDOW_MANAGER="openbox")
kw_game_window_test(game_window_slots_tests WindowSlotsTest.cpp)
kw_game_window_test(game_window_focus_tests WindowFocusTest.cpp)
kw_game_window_test(game_window_click_focus_tests WindowClickFocusTest.cpp)
kw_game_window_test(game_window_mouse_tests WindowMouseTest.cpp)
kw_game_window_test(game_window_alt_space_tests WindowAltSpaceTest.cpp)
kw_game_window_test(game_window_fullscreen_tests WindowFullscreenTest.cpp)
kw_game_window_test(game_window_map_walk_tests WindowMapWalkTest.cpp)
