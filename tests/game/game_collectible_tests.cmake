# Collectibles: coins, clusters and their burst, the HUD coin's count, the
# special collectibles and their save records, the decoys and the grabby-hand
# events, run frame by frame on the game's stand-in package.
kw_add_test(game_collectible_tests SOURCES collectibles/CollectibleTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
