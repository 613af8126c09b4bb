# The storm fight of stage 43 played by keys with Capt. Pipt beaten: the
# storm's dirt balls beaten by the wall the Ruzova avatar's ram bursts leave
# their bodies where they died.
kw_add_test(game_boss6_dirt_ball_play_tests GL SOURCES bosses/encounters/Boss6DirtBallPlayTest.cpp BootedGame.cpp
  NoRasterising.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss6_dirt_ball_play_tests game_data)
