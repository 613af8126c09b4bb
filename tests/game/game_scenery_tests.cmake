# Scenery and effects: dandelions and their seeds with the object batcher's
# dandelion pass, the effect instance, droplets, clouds, and the drawing test object (on the
# headless device); the scenery family (flame, rainbow, statues, cloud platforms, cottage,
# lamp mechanism), eggs, leaves, the lamp creature and the colour sliders.
kw_add_test(game_scenery_tests GL SOURCES scenery/SceneryTest.cpp scenery/EffectTest.cpp scenery/DropletsTest.cpp scenery/CloudTest.cpp StageFixture.cpp
  scenery/SceneryFamilyTest.cpp scenery/EggTest.cpp scenery/LeavesTest.cpp scenery/LampTest.cpp background/SliderTest.cpp
  LIBS game_code game_package runner_run pack runner_os)
