# The minigame rooms' objects: the goal's end of a minigame, its results and
# save, the five goals, the checkpoint, the coin and the figure.
kw_add_test(game_minigame_goals_tests GL SOURCES minigames/MinigameGoalsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
