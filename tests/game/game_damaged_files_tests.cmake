# Damaged settings files and save slots loaded by the game as it starts, with
# its own error reporter and the real option applier; a write killed half-way.
kw_add_test(game_damaged_files_tests GL SOURCES save/DamagedFilesTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_damaged_files_tests game_data)

# Hand-edited and damaged save slots taken up by the walk into their file
# card, on a game started for each slot.
kw_add_test(game_damaged_slot_tests GL SOURCES save/DamagedSlotPickTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_damaged_slot_tests game_data)
