# The stage objects the object batcher drives: cloud layers, fluff, sinking
# objects, bubbles and leaves of its end step; crates, the psychic countdown,
# torrent bubbles, mount blocks, pillar platforms, locodiles, stingrays and
# path linking of its begin step.
kw_add_test(game_stage_objects_tests SOURCES stage/StageObjectsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
