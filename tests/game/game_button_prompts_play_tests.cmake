# Button prompts met in play: stage 59's tag-team prompt over its cannon,
# shown to the duck sitting in it, and the arcade hub's prompt at the hint
# shop's door, shown while the shop's lamp creature rests.
kw_add_test(game_button_prompts_play_tests GL SOURCES rooms/ButtonPromptsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_button_prompts_play_tests game_data)
