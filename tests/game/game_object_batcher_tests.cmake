# The object batcher: its lists, the pause hand-off and the pause-change
# pass, the wheel, pillar, cannon, scenery, cover, wall and checkpoint passes,
# the special collectibles' faded look and reveal, and the draw values of its
# end step.
kw_add_test(game_object_batcher_tests SOURCES stage/ObjectBatcherTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
