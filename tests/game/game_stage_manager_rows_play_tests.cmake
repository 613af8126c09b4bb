# The stage manager's and stage scripts' rarer ways, each in a game of its
# own on a file a player may hold: the jukebox's last record, and a tag
# team's death held by the partner's pause, and stage 25's first bonus
# room's coin, given for its walker beaten and saved, and an enemy buffed
# for two players taking two blows.
kw_add_test(game_stage_manager_rows_play_tests GL SOURCES rooms/StageManagerRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_manager_rows_play_tests game_data)
# Stage flow a player reaches by walking: stage 37's secret warp from its
# zone, the fifth bee within a jump, stage 6's attack prompt met on the Ziv.
kw_add_test(game_stage_reach_play_tests GL SOURCES rooms/StageReachPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_reach_play_tests game_data)
