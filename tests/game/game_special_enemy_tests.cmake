# The enemy kinds that configure themselves, the special enemies (salamancer,
# locodile, jellibonz, balloon, ekkobra, grabbing enemy), their gadget
# contacts and the markers that configure enemies.
kw_add_test(game_special_enemy_tests SOURCES enemies/SpecialEnemyTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
