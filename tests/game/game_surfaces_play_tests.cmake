# Stage 30 played over its climbables, sticky surfaces, gust and ice zones and
# its slope with the keyboard; the slippery slope of stage 26 and the slippery
# block hanging in stage 23's second bonus room, the slippery blocks of stage
# 35's bonus room (in a pool, and across two climbables), the climbable of stage 30's
# first bonus room grabbed from under it, the one-way
# slopes and wall of stage 27 and its hanging slope block; stage 27's rope bridge walked across and stage 29's
# moving, falling and sinking platforms ridden; markers met on the way in
# stages 15 (bonus 3), 3 and 29; stage 27's attack pillar struck, stage 29's
# propeller platform landed on and a bucket of stage 28 boarded.
kw_add_test(game_surfaces_play_tests GL SOURCES rooms/SurfacesPlayTest.cpp rooms/BridgePlatformPlayTest.cpp rooms/MarkersPlayTest.cpp
  rooms/ReachedGadgetsPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_surfaces_play_tests game_data)
