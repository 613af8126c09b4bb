# BV's poses, the Viraz and Capt. Pipt bosses' animation ends, and the Capt.
# Pipt avatar with its mice.
kw_add_test(game_boss_actors2_tests GL SOURCES bosses/BossActors2Test.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
