# Gadgets, statues and heals met by two players roaming free, by key
# presses alone: stage 28's bucket boarded on its current and a partner
# thrown into it, stage 35's still-water ride, stage 16's empty statue
# taking a shared mount, and stage 47's heal with one player out.
kw_add_test(game_two_player_gadgets_play_tests GL SOURCES rooms/TwoPlayerGadgetsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_two_player_gadgets_play_tests game_data)
