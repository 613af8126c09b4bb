# The player hurt in play and its projectiles striking: hazards, enemies'
# touches on a rider, a transformed player's shared health and the shots of
# the mounts, met by key presses alone.
kw_add_test(game_damage_play_tests GL SOURCES rooms/DamagePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_damage_play_tests game_data)
