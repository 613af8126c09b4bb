# The text system on the headless device: queues, the outlined text surface,
# glyphs, character widths, the timer display, pulse and prompt variables and
# start frames.
kw_add_test(game_textdraw_tests GL SOURCES text/TextDrawTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
