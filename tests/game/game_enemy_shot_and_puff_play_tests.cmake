# Enemy rows met by key presses: stage 31's damaging shooter under a damage
# marker, whose shot cannot be jumped on, and the puffs of stage 12's
# walker and pushed enemy as each leaves the pool on its way.
kw_add_test(game_enemy_shot_and_puff_play_tests GL SOURCES rooms/EnemyShotAndPuffPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_shot_and_puff_play_tests game_data)
