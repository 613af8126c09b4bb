# The struck and breakable stage objects: cannons, crates, breakable walls,
# attack pillars, attack wheels and propeller platforms.
kw_add_test(game_attack_objects_tests SOURCES stage/AttackObjectsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
