# The sixth boss's fight played by keys with both characters in the party,
# beside the whole encounter's program, which plays it with the duck alone.
kw_add_test(game_boss6_party_play_tests GL SOURCES bosses/encounters/Boss6PartyPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_party_play_tests game_data)
