# Stage gadgets met in play with the keyboard: stage 26's decoys walked
# through, an anemometer target struck, stage 28's bucket ridden in the
# current and stage 35's in still water.
kw_add_test(game_gadget_play_tests GL SOURCES rooms/GadgetPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_gadget_play_tests game_data)
