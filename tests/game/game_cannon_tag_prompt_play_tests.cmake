# Stage 59's tag-team prompt over its cannon, shown to the duck sitting in it.
kw_add_test(game_cannon_tag_prompt_play_tests GL SOURCES rooms/CannonTagPromptPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_cannon_tag_prompt_play_tests game_data)
