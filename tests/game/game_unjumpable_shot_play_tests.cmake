# Stage 31's damaging shooter under a damage marker: its shot cannot be
# jumped on, and a player landing on it is hurt.
kw_add_test(game_unjumpable_shot_play_tests GL SOURCES rooms/UnjumpableShotPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_unjumpable_shot_play_tests game_data)
