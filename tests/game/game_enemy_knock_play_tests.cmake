# Enemies and players knocked about at the end of stage 12's first bonus
# room and in stage 27, met by key presses: the chaser knocked back, the
# open turtle hurt, a stomp on the horumoru turned away.
kw_add_test(game_enemy_knock_play_tests GL SOURCES rooms/EnemyKnockPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_knock_play_tests game_data)
