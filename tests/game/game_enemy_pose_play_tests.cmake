# Enemies and stage objects whose looks and hits follow their state, played
# with the keyboard: stage 50's taptap, stunned, waking and stunned afresh;
# stage 46's Vorido striking an anemometer target with its dash.
kw_add_test(game_enemy_pose_play_tests GL SOURCES rooms/EnemyPosePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_pose_play_tests game_data)
