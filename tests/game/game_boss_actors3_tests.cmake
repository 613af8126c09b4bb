# The steered Devidoza avatar of the storm fight, the fight's barrels, and
# the Viraz and Ruzova met in ordinary stages.
kw_add_test(game_boss_actors3_tests GL SOURCES bosses/DevidozaAvatarTest.cpp bosses/BossBarrelTest.cpp enemies/StageAppearanceTest.cpp
  StageFixture.cpp LIBS game_code game_package runner_run pack)
