# The background layers and their batcher, the background objects, day and
# night, and the lighting and fog drawing (on the headless device).
kw_add_test(game_parallax_tests GL SOURCES background/ParallaxTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
