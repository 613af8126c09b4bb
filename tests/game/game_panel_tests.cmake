# The overworld stage panel (its stats row and offers, what it draws, its
# room hooks, the moth-hut shop and the menu box) and the credits roll,
# stepped over whole frames on the stand-in package.
kw_add_test(game_panel_tests GL SOURCES overworld/PanelTest.cpp rooms/CreditsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
