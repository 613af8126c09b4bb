# The rider still marked as the thrower in stage 38: its jump that meets
# the thrown turtle takes the turtle back onto its mount, and a cannon that
# takes it in takes it off its mount first.
kw_add_test(game_player_cannon_rows_play_tests GL SOURCES rooms/PlayerCannonRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_cannon_rows_play_tests game_data)
