# What a player hears and sees change in play with the keyboard: stage 18's
# music fade zone, stage 2's jump prompt and stage 39's bonus card.
kw_add_test(game_hud_play_tests GL SOURCES rooms/HudPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_hud_play_tests game_data)
