# Stage 42, which wraps around at its sides, played soul-linked with both
# players roaming free: the walks its movement markers set off over its
# edges, a player carried out of the room backwards by the belt on the ledge
# at its left edge into the marker there, and a walk over its right edge.
kw_add_test(game_wrap_edge_play_tests GL SOURCES rooms/WrapEdgePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_wrap_edge_play_tests game_data)
