# Pads of every kind the input library tells apart plugged in one after
# another and played, with the controller files a player may put beside the
# game: no pixel is read, so the frames draw on the no-op driver.
kw_add_test(game_pad_kinds_play_tests GL SOURCES rooms/PadKindsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_pad_kinds_play_tests game_data)
# Pads of the kinds people bring, by the ids they report, each played from
# the title into a stage.
kw_add_test(game_pad_types_play_tests GL SOURCES rooms/PadTypesPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_pad_types_play_tests game_data)
# Pads read through database lines set in the environment: an Elite's
# crossed paddles and a pad whose left trigger reports upside down.
kw_add_test(game_pad_lines_play_tests GL SOURCES rooms/PadLinesPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_pad_lines_play_tests game_data)
# The game started on a handheld that says so in the environment, and with
# the pad label answer given, each played by keys.
kw_add_test(game_steam_deck_play_tests GL SOURCES rooms/SteamDeckPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_steam_deck_play_tests game_data)
# Pads read through hand-typed database lines, the game raising its runtime
# errors as the executable does: a line with a slip in it, and a line for a
# pad without ids found by the start of the pad's GUID.
kw_add_test(game_pad_bad_line_play_tests GL SOURCES rooms/PadBadLinePlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_pad_bad_line_play_tests game_data)
