# Enemies knocked back, into water and off the thrown turtle, met by key
# presses: the chaser of stage 12's first bonus room, a taptap, a walker.
kw_add_test(game_enemy_knock_play_tests GL SOURCES rooms/EnemyKnockPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_knock_play_tests game_data)
