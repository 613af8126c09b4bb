# The menu scripts: opening and closing, the option pages, applying settings,
# the two-player locks, screen size, outcomes and warps, the music restart,
# the jukebox, the scoreboard and the controller button labels.
kw_add_test(game_menu_tests SOURCES menu/MenuTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
