# Stage 28's bucket met by the party of two with the keyboard: the turtle's
# drop-dash and the thrown turtle bouncing off its rim, and the turtle
# thrown into it from above, whom the duck jumping in after it puts out.
kw_add_test(game_bucket_pair_play_tests GL SOURCES rooms/BucketPairPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bucket_pair_play_tests game_data)
