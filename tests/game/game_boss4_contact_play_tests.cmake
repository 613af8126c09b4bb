# The fourth boss touched by the players while it is angry and struck by the
# thrown turtle, played by key presses through the real start-up.
kw_add_test(game_boss4_contact_play_tests GL SOURCES bosses/encounters/Boss4ContactPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss4_contact_play_tests game_data)
