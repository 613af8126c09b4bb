# The jump button's prompt over a player sitting in a manual cannon in the
# early stages' part of the game: the title's erase cannon, held in without
# firing.
kw_add_test(game_player_cannon_prompt_play_tests GL SOURCES rooms/PlayerCannonPromptPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_cannon_prompt_play_tests game_data)
