# The chaos HUD of a stage started again from the pause menu with a modifier
# active, played from the title's chaos card with the keyboard.
kw_add_test(game_chaos_hud_play_tests GL SOURCES chaos/ChaosHudPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_chaos_hud_play_tests game_data)
