# The sixth boss's fight played by keys into the octopus avatar's fight:
# the storm's shots wear the octopus down to its twister, which pulls a dived
# octopus up; down and up dive and raise it; up held aims its shot upward;
# dived out of the shots' way it sees the triple volley; Capt. Pipt's forward
# strike into the storm recoils it.
kw_add_test(game_boss6_devidoza_avatar_play_tests GL SOURCES bosses/encounters/Boss6DevidozaAvatarPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_devidoza_avatar_play_tests game_data)
