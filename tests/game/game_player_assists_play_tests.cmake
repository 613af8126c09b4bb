# The checkpoint and heal assists met by their keys on a settings file that
# switches them on: a second checkpoint made near the first opens the first;
# the heal key with both characters alive is refused.
kw_add_test(game_player_assists_play_tests GL SOURCES rooms/PlayerAssistsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_assists_play_tests game_data)
