# The in-view box as the players meet it: an enemy's spawn held back while
# its start is in plain view, and the file cards the file strip shows.
kw_add_test(game_in_view_play_tests GL SOURCES rooms/InViewPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_in_view_play_tests game_data)
