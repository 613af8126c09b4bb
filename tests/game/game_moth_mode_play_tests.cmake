# Moth-hut mode carried on from the arcade hub's hint shop: the intro's
# marker that takes no hint, stage 44's cloud coins kept hidden while the
# moth hunts there; and stage 44 in a randomizer game, which lays out every
# cloud coin platform at its start; the offer menu on a file short of
# coins, wrapping round, repeating a held arrow, refusing and cancelled;
# the moth sent to the anemometer target that holds stage 7's cloud coin;
# the cannon beside a hunted shard of stage 38 taking in no one.
kw_add_test(game_moth_mode_play_tests GL SOURCES rooms/MothModePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_moth_mode_play_tests game_data)
