# Contacts between a player and an enemy played with the keyboard: stage
# 50's hopping taptap walked into and attacked, and jumped on as it slides;
# the hanging hooks of stage 29's first bonus room dropping, throwing and
# sinking with the player they catch; a knocked taptap breaking a wall; a
# jump out through a pool's top; the left end of stage 30's hanging bar.
kw_add_test(game_contacts_play_tests GL SOURCES rooms/ContactsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_contacts_play_tests game_data)
