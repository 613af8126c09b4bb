# The game executable in its window on a virtual X server, played with key
# presses sent through the X server's test extension. Each case is a game
# process of up to a minute that takes the machine's cores, so the cases run
# alone.
kw_add_test(game_window_tests SERIAL SOURCES WindowRouteTest.cpp LIBS game_package runner_os)
add_dependencies(game_window_tests game_data kilnworks xwd_share)
target_compile_definitions(game_window_tests PRIVATE
  KW_XWD_SHARE="$<TARGET_FILE:xwd_share>"
  KW_GAME_COMMAND="$<TARGET_FILE:kilnworks>"
  KW_WINDOW_KEYS="${CMAKE_SOURCE_DIR}/tests/support/window_keys.sh")
