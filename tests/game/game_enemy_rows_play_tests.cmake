# Enemy and mount rows played by key presses: two players on Hues whose
# tongues meet, and the markers and poses of the stage's enemies.
kw_add_test(game_enemy_rows_play_tests GL SOURCES rooms/EnemyRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_rows_play_tests game_data)
