# The tag team's rarer rows met by keys with the turtle in the party: the
# trade's approach with the Hasty setting on and out of the water against
# the plain one, and the tag-team trigger touched right after a throw.
kw_add_test(game_tag_team_rows_play_tests GL SOURCES rooms/TagTeamRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_tag_team_rows_play_tests game_data)
