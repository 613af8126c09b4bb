# The overworld map: the token, its poses and companion, its paths, the stage
# markers with their gates and the entry into a stage, and the map's assets,
# stepped over whole frames on the stand-in package.
kw_add_test(game_overworld_tests SOURCES overworld/OverworldTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
