# The sticky surfaces' splats met in play with the keyboard, the frames drawn
# for real and read back: a player upside down on stage 30's sticky ceiling.
kw_add_test(game_drawn_actor_rows_play_tests GL SOURCES rooms/DrawnActorRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_drawn_actor_rows_play_tests game_data)
