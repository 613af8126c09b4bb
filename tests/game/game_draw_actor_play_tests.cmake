# What the actors' draws show in play, the frames drawn for real and read
# back, played by key presses: the ghost raybow faded over its silhouette
# and the ridden Hue's tongue and a pillar's platform replayed into the ice
# map, and the ridden Hue's splat on the sticky floor.
kw_add_test(game_draw_actor_play_tests GL SOURCES rooms/DrawActorPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_draw_actor_play_tests game_data)
