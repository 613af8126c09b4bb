# Pictures that stand on their object's x, read back from the frames drawn
# in play: the climbing minigame's climber in its climbing pose, a heal's
# pickup and bubble, and the second boss's defeat burst.
kw_add_test(game_centred_sprites_play_tests GL SOURCES rooms/CentredSpritesPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_centred_sprites_play_tests game_data)
