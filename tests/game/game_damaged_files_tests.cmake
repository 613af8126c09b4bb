# Damaged settings files and save slots loaded by the game as it starts, with
# its own error reporter and the real option applier; a write killed half-way.
kw_add_test(game_damaged_files_tests GL SOURCES save/DamagedFilesTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_damaged_files_tests game_data)
