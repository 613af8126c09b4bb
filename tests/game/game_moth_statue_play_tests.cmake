# Moth-hut mode's hint for the coin an empty statue gives: stage 16's
# cloud coin and stage 50's fifth comet shard, bought on their markers, send
# the moth to the statue.
kw_add_test(game_moth_statue_play_tests GL SOURCES rooms/MothStatuePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_moth_statue_play_tests game_data)
