# The heal assist met in play with the keyboard: a heal made by its key after
# a knock-out on stage 23's floor, taken at once, or made while the knocked-
# out body still hops, which flies into it; a body fading into stage 34's
# heal as the fourth boss's opening takes it away; a body left out of play
# by stage 21's maze wrap, going once back with both players alive; the soul
# link's animation played as both characters enter the soul-linked stage 9.
kw_add_test(game_heal_play_tests GL SOURCES rooms/HealPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_heal_play_tests game_data)
