# Stage 23's ice map met in play with the keyboard: the video options' shader
# switch, worked in the pause menu, frees the ice surface and makes it again.
kw_add_test(game_ice_shaders_play_tests GL SOURCES rooms/IceShadersPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_ice_shaders_play_tests game_data)
