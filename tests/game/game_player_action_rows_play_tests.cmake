# The player's actions whose rarer rows a player meets by keys: a jump out of
# the turtle's drop-dash along stage 33's floor, a jump off stage 29's moving
# platform, a jump out of a hook's hold, and the buttons pressed or held
# through the partner's take-up; a rider on its own Ziv seated in stage 38's
# cannon and fired; a tag team against stage 30's edge, a piggyback pressed
# during a tag, and a jump off stage 30's capped climbable, from its grip
# and from its top; jumps off a belt, a rising platform and a swaying hook,
# a throw from under an overhang, the auto-runner's jump off a sticky floor,
# a rider knocked off its Vorido in a pool and a landing on ice from a
# cannon.
kw_add_test(game_player_action_rows_play_tests GL SOURCES rooms/PlayerActionRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_action_rows_play_tests game_data)
