# The Vorido ridden in stage 38b2's pool and got off by key presses: knocked
# off by the saw, and got off in the middle of a charge, which stops the
# charge's looping sound.
kw_add_test(game_vorido_dismount_play_tests GL SOURCES rooms/VoridoDismountPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_vorido_dismount_play_tests game_data)
