# Scenery and effects: dandelions and their seeds with the object batcher's
# dandelion pass, the effect instance, droplets, clouds, and the drawing test object (on the
# headless device); the scenery family (flame, rainbow, statues, cloud platforms, cottage,
# lamp mechanism), eggs, leaves, the lamp creature and the colour sliders.
kw_add_test(game_scenery_tests GL SOURCES SceneryTest.cpp EffectTest.cpp DropletsTest.cpp CloudTest.cpp StageFixture.cpp
  SceneryFamilyTest.cpp EggTest.cpp LeavesTest.cpp LampTest.cpp SliderTest.cpp
  LIBS game_code game_package runner_run pack runner_os)
