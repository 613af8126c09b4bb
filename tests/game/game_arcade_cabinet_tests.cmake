# The arcade hub's cabinets (look, cartridge insertion, title card, the
# player's touch) and the pepper, run on the game's stand-in package; the
# cabinet drawn on the headless device.
kw_add_test(game_arcade_cabinet_tests GL SOURCES arcade/ArcadeCabinetTest.cpp arcade/ArcadeCabinetDrawTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
