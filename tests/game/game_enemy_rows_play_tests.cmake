# Enemies and stage objects played by key presses where their scripts take
# ways no other walk takes: a stingray of stage 14 let out through a free
# path marker, and a thrill-neck held in and fired from a cannon aimed sideways;
# stage 12's first bonus room's attack jumper leaping off its ledge.
kw_add_test(game_enemy_rows_play_tests GL SOURCES rooms/EnemyRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_rows_play_tests game_data)
