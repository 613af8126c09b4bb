# Stage 49's Rirar ridden in a chaos game started from its card: the chaos
# clock's forced running pushes the idle rider the way it faces.
kw_add_test(game_chaos_rirar_play_tests GL SOURCES chaos/ChaosRirarPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_chaos_rirar_play_tests game_data)
