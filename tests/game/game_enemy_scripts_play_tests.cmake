# Enemies and stage objects played with the keyboard where their scripts
# take the less travelled ways: the grabbing enemy's front hand drawn over
# the player it holds in stage 29's first bonus room; stage 29's salamancer
# at the end of its psychic time; the platforms and cannons of stage 44's
# bonus room under their markers, and its corker beaten with its cork out
# and after a catch.
kw_add_test(game_enemy_scripts_play_tests GL SOURCES rooms/EnemyScriptsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_scripts_play_tests game_data)
