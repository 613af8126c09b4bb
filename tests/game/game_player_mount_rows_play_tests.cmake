# The rider's rarer rows on Ziv and in the bucket: the tongue out as the
# rider sits in a cannon, the pull's speed with the input held, Ziv against
# a crate, a swim stroke in stage 47's bonus pool, a crouch in the bucket,
# the pull far ahead of the camera, a knock-back by stage 24's walker, a
# dismount just short of stage 16's wall.
kw_add_test(game_player_mount_rows_play_tests GL SOURCES rooms/PlayerMountRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_mount_rows_play_tests game_data)
