# Collectibles and their gadgets met in play with the keyboard: a creature
# ridden back into an empty helper statue and its reward, or left over a
# pit and lost, the special
# collectibles taken, the grabby hand carrying its coin, the wind vane.
kw_add_test(game_collectible_play_tests GL SOURCES rooms/CollectiblePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_collectible_play_tests game_data)
