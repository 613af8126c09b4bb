# The encounter directors of the first three bosses run in their rooms on the
# stand-in package, frame by frame: the first boss's opening and ending, the
# second boss's opening, director and fight, and the third boss's director,
# its routines and its fight.
kw_add_test(game_bosses123_tests SOURCES bosses/Bosses123Test.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
