# Stage gadgets met in a randomizer game started from its card: the
# auto-runner's despawn zones and an empty helper statue.
kw_add_test(game_randomizer_gadgets_play_tests GL SOURCES rooms/RandomizerGadgetsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_randomizer_gadgets_play_tests game_data)
