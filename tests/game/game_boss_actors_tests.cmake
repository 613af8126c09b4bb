# The bosses' room-start set-up and the Ruzova boss's methods and animation
# chain.
kw_add_test(game_boss_actors_tests SOURCES bosses/BossActorsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
