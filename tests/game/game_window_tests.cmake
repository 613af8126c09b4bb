# The game executable in its window on a virtual X server, played with key
# presses sent through the X server's test extension. Each case is a game
# process of up to a minute, drawing in one thread (LP_NUM_THREADS, see
# tests/CMakeLists.txt): it takes about one core, and runs beside the other
# programs. Its keys are held and its waits end on what the game shows, each
# within a limit, so that it holds at whatever speed the game gets to run.
kw_add_test(game_window_tests SOURCES WindowRouteTest.cpp LIBS game_package runner_os)
add_dependencies(game_window_tests game_data kilnworks xwd_share)
target_compile_definitions(game_window_tests PRIVATE
  KW_XWD_SHARE="$<TARGET_FILE:xwd_share>"
  KW_GAME_COMMAND="$<TARGET_FILE:kilnworks>"
  KW_WINDOW_KEYS="${CMAKE_SOURCE_DIR}/tests/support/window_keys.sh")
