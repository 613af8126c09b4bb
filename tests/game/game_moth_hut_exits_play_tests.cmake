# Moth-hut mode's exits, by key presses from the hint shop: the map's pause
# and cancel lead to the hub, a hinted stage's pause, jump, confirm and
# cancel lead back to the map, and the refusal while an offer opens.
kw_add_test(game_moth_hut_exits_play_tests GL SOURCES rooms/MothHutExitsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_moth_hut_exits_play_tests game_data)
