# Scenery met in play with the keyboard: stage 21's train front fading while
# the player runs behind it, stage 36's cloud strip drifting with the wind and
# stage 44's fog bracket in the room's draw, and stage 43's cottages and cloud
# platforms, and stage 41's dandelions shedding seeds into its wind.
kw_add_test(game_scenery_play_tests GL SOURCES rooms/SceneryPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_scenery_play_tests game_data)
