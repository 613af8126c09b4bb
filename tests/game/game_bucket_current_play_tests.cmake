# Stage 28's buckets on its water, played by key presses alone after the run
# to the magma well and a bonus room lost: a bucket on the current left by
# its rider, the current speeding up to its top under a ride boarded right
# of the room's middle as the view goes on right, a rider killed by the lava over the current once a ledge in it
# touches the rider's head, a floating bucket nudged out from under a block
# by the rising water, and a rider the current holds in its bucket at the
# room's right wall.
kw_add_test(game_bucket_current_play_tests GL SOURCES rooms/BucketCurrentPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bucket_current_play_tests game_data)
