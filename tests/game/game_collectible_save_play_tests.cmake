# Special collectibles taken in play and kept on the file: stage 26's comet
# coin, sun coin and cartridge, saved as they are taken and resumed after a
# restart on the save area.
kw_add_test(game_collectible_save_play_tests GL SOURCES rooms/CollectibleSavePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_collectible_save_play_tests game_data)
