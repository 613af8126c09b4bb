# Enemies played with the keyboard: a cawbie's swoop at a player in stage 19;
# a knocked taptap sliding into the enemies beyond it in stage 50, and the
# pushed enemy there beating a walking taptap and launching a stunned one;
# two taptaps of stage 36's bonus room bouncing apart; a stacking jumper
# settling onto another, riding it, and a walker turning at a pushed enemy in
# stage 12;
# the looping walker knocking out a minchi in stage 22's bonus room; an
# accessory jumper striking down an ekkobra in stage 21's bonus room; the
# markers over stage 37's bees, taptaps and balloon mice; the hazards of
# stage 25's enemy rush and of stage 18, which take out and beat the enemies
# walking into them; the looks of stage 12's turning hopper and of stage 28's
# lava jumper rising in its leap.
kw_add_test(game_enemy_meet_play_tests GL SOURCES rooms/EnemyMeetPlayTest.cpp rooms/EnemyMarkersPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_enemy_meet_play_tests game_data)
