# The dance of a stage cleared on foot, played in real time on a new
# randomizer file's intro: its stages and poses follow the fanfare, and
# jump held through it skips it.
kw_add_test(game_goal_dance_play_tests GL SOURCES rooms/GoalDancePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_goal_dance_play_tests game_data)
