# Belts carrying what is not a player and holding a walker at a wall, button
# prompts cleared by what the player does, and enemy motion met in play with
# the keyboard.
kw_add_test(game_belt_prompt_play_tests GL SOURCES rooms/BeltAndPromptPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_belt_prompt_play_tests game_data)
