# The mounts' and the on-foot player's rarer branches met in play by key
# presses alone: the Rirar's sink, push and piggyback button, and the
# swimmer's up button.
kw_add_test(game_mount_foot_rows_play_tests GL SOURCES rooms/MountFootRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_mount_foot_rows_play_tests game_data)
