# Enemies dressed by the markers laid over them and stage pieces, met in the
# bonus rooms a player comes to by key presses: the ekkobra's head colour and
# petals, the bees' accessories and the balloon colours, the helmet and the
# lance turning a player away, the alter marker an enemy sets off, the
# psychic conveyor vine and the tag-team trigger.
kw_add_test(game_marked_enemies_play_tests GL SOURCES rooms/MarkedEnemiesPlayTest.cpp
  rooms/PsychicVineTagTriggerPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_marked_enemies_play_tests game_data)
