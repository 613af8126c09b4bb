# The overworld map: the token, its poses and companion, its paths, the stage
# markers with their gates and the entry into a stage, and the map's assets,
# stepped over whole frames on the stand-in package.
kw_add_test(game_overworld_tests SOURCES overworld/OverworldTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack)
# The first map played by key presses through the real start-up: the intro,
# the token on its marker, the walk along the opened path and the entry into
# the first stage.
kw_add_test(game_overworld_walk_tests GL SOURCES overworld/OverworldWalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_walk_tests game_data)
# The maps beyond the first played by key presses: the switches between them.
kw_add_test(game_overworld_maps_walk_tests GL SOURCES overworld/OverworldMapsWalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_maps_walk_tests game_data)
# The fourth map walked from stage to stage: its ways, their opening by the
# stages' clears, its secret path to the hut and a file resumed on its
# leftmost marker.
kw_add_test(game_overworld_w4_walk_tests GL SOURCES overworld/OverworldW4WalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w4_walk_tests game_data)
# The seventh map laid out along its ways: every marker walked to, the ways
# opened by their stages' clears, and the comet gate paid.
kw_add_test(game_overworld_w7_walk_tests GL SOURCES overworld/OverworldW7WalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w7_walk_tests game_data)
# The fifth and sixth maps walked from stage to stage.
kw_add_test(game_overworld_w5_w6_walk_tests GL SOURCES overworld/OverworldW5WalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w5_w6_walk_tests game_data)
# The eighth map walked by key presses from stage to stage: its ways opened
# by the clears and the gates, and the stage panel on each marker.
kw_add_test(game_overworld_w8_walk_tests GL SOURCES overworld/OverworldW8WalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w8_walk_tests game_data)
# The second map laid out along its ways: walked from the entry marker to
# every stage marker, with the ways that stay shut and the one revealed.
kw_add_test(game_overworld_w2_walk_tests GL SOURCES overworld/OverworldW2WalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w2_walk_tests game_data)
# The third map played by key presses: its stages' markers along its ways,
# the secret path from the twenty-third stage's marker and the panel.
kw_add_test(game_overworld_w3_walk_tests GL SOURCES overworld/OverworldW3WalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w3_walk_tests game_data)
# The switches off the first map's climb and the maps beyond them.
kw_add_test(game_overworld_switches_walk_tests GL SOURCES overworld/OverworldSwitchesWalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_switches_walk_tests game_data)
# The full-clear marks on the first map's markers for a file that has
# finished the game, and the moon coins each marker counts.
kw_add_test(game_overworld_marks_walk_tests GL SOURCES overworld/OverworldMarksWalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_marks_walk_tests game_data)
# Each map's ways on to the other maps, walked in with only the intro
# cleared.
kw_add_test(game_overworld_ways_in_walk_tests GL SOURCES overworld/OverworldWaysInWalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_ways_in_walk_tests game_data)
# The first map's secret path: shut with the first stage's normal clear,
# walked from its marker to the marker for no stage once its secret exit is
# cleared, and on to w2.
kw_add_test(game_overworld_w1_secret_walk_tests GL SOURCES overworld/OverworldW1SecretWalkTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_overworld_w1_secret_walk_tests game_data)
