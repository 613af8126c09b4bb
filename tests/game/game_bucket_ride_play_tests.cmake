# The rideable bucket ridden by key presses: stage 35's bucket steered by
# both players of a free-roaming pair in it, and driven onto the obstacle
# that only a bucket meets; and stage 40's second bonus room, whose tide
# carries the bucket on its floor.
kw_add_test(game_bucket_ride_play_tests GL SOURCES rooms/BucketRidePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bucket_ride_play_tests game_data)

# A bucket a player sits in while the other player jumps into a warp.
kw_add_test(game_bucket_warp_play_tests GL SOURCES rooms/BucketWarpPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bucket_warp_play_tests game_data)
