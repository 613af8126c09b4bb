# The rideable bucket's push clear of a wall after a landing, and the snap of
# a bucket to its rider in free roam, played by key presses and a pad.
kw_add_test(game_bucket_push_play_tests GL SOURCES rooms/BucketPushPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bucket_push_play_tests game_data)
