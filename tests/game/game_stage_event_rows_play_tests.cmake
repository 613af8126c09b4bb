# Stage events played on past their first meeting with the keyboard: stage
# 22's jellibonz through their second swap, the lava pool stage 59's second
# scenery change turns into plain water, the interactions room's shrunk
# hazards, stage 28's rising water put back for a return high in the
# room, and rising over a sunken piece from the default return, its magma
# well's rumble fading out, and the surface swimmer's stop zone.
kw_add_test(game_stage_event_rows_play_tests GL SOURCES rooms/StageEventRowsPlayTest.cpp
  BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_event_rows_play_tests game_data)
