# Torrents, whirlpools, waterfalls, fountains and spouts, bubbles, smoke and
# lava bulges, the weather zones, and the rain and snow, stepped over whole
# frames and drawn on the headless device.
kw_add_test(game_currents_tests GL SOURCES water/CurrentsTest.cpp background/WeatherTest.cpp scenery/EffectsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
