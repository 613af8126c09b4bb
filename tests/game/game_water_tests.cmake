# Water bodies, their variants and the two water batchers, stepped over whole
# frames and drawn on the headless device.
kw_add_test(game_water_tests GL SOURCES water/WaterTest.cpp scenery/ParticleSetTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
