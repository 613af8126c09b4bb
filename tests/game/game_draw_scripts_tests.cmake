# The drawing scripts on the headless device: the draw variables and
# families, the ice map's replay, backgrounds and fog, debug views, the
# player's pre-draw and draw, enemies, stage objects, button prompts, water,
# ice and warp surfaces.
kw_add_test(game_draw_scripts_tests GL SOURCES DrawScriptsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
