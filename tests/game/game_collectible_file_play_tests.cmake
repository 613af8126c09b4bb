# Stage 26's special collectibles met in play on files holding what a player
# may have gathered there: the comet coin revealed by the file's shards and
# taken, and the comet coin, sun coin and cartridge of a file that holds
# them showing taken; stage 1's bonus moon coin on a file that holds it; and
# stage 20's Rivaza ridden into stage 16's empty statue; and a taptap walking
# through stage 25's second bonus room's rung shard.
kw_add_test(game_collectible_file_play_tests GL SOURCES rooms/CollectibleFilePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_collectible_file_play_tests game_data)
