# The options' two-player page by key presses: where its switches are free
# and where they are locked, and the storm's strike on stage 43 with two
# players in tag-team play and roaming free.
kw_add_test(game_two_player_rows_play_tests GL SOURCES rooms/TwoPlayerRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_two_player_rows_play_tests game_data)
