# Stage 28's bucket trigger met first while the floor bucket still stands:
# the player back from the chase's bonus room at the top return point; and
# the magma well refusing that player while its sinking block is untouched.
kw_add_test(game_magma_well_bucket_play_tests GL SOURCES rooms/MagmaWellBucketPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_magma_well_bucket_play_tests game_data)
