# Tag-team play by key presses: the death of the player in control hands
# control to the partner as the stage starts again.
kw_add_test(game_tag_team_death_play_tests GL SOURCES rooms/TagTeamDeathPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_tag_team_death_play_tests game_data)
