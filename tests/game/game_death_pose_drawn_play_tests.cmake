# A player's death pose read back from the frames drawn, on a save area a
# player could hold: the restart's dead body drawn over its box facing
# either way.
kw_add_test(game_death_pose_drawn_play_tests GL SOURCES rooms/DeathPoseDrawnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_death_pose_drawn_play_tests game_data)
