# Stage 22's bonus warps, each jumped into from the floor.
kw_add_test(game_stage22_warps_play_tests GL SOURCES rooms/Stage22WarpsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage22_warps_play_tests game_data)
