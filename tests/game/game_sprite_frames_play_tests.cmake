# Animations whose later frames the game's steps act on, played with the
# keyboard: stage 21's opening bonus gate shaking the view, and stage 32's
# empty statue fading its figure out while its burst plays.
kw_add_test(game_sprite_frames_play_tests GL SOURCES rooms/SpriteFramesPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_sprite_frames_play_tests game_data)
