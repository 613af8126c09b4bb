# Enemies whose looks follow their state, played with the keyboard: stage
# 50's taptap, stunned by a jump onto it, coming round.
kw_add_test(game_enemy_pose_play_tests GL SOURCES rooms/EnemyPosePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_pose_play_tests game_data)
