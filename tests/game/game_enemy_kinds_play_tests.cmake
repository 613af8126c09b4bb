# The enemy kinds that only configure themselves at room start, met in the
# stages that hold them: each one's sprite row, what hurts it, whether it
# hovers and the values of its own, and the players meeting some of them.
kw_add_test(game_enemy_kinds_play_tests GL SOURCES rooms/EnemyKindsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_kinds_play_tests game_data)
