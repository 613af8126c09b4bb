# Stages 59 and 60 finished at their goal by a walk and a jump onto its
# spring: each records its own award; a rider's jump onto stage 2's goal is
# a full landing.
kw_add_test(game_stage_completion_play_tests GL SOURCES rooms/StageCompletionPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_completion_play_tests game_data)
