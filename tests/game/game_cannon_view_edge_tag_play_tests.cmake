# A tag team set off in a two-player game while one player stands beside a
# cannon at the view's edge: that player is not freed into the view first.
kw_add_test(game_cannon_view_edge_tag_play_tests GL SOURCES rooms/CannonViewEdgeTagPlayTest.cpp BootedGame.cpp
  NoRasterising.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_cannon_view_edge_tag_play_tests game_data)
