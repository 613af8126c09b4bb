# The storm fight of stage 43 played by keys with Capt. Pipt beaten: the
# Ruzova avatar's ram through the arena's floor switches the beaten avatar off.
kw_add_test(game_boss6_ram_play_tests GL SOURCES bosses/encounters/Boss6RamPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_ram_play_tests game_data)
