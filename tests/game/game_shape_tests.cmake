# The stage's shapes and props: actors against each shape object, trapdoors,
# moving and falling platforms, hazards and kill zones, triggers, psychic
# shapes, vines, dog blocks, sinking blocks, bridges and movement markers.
kw_add_test(game_shape_tests SOURCES stage/ShapePropTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
