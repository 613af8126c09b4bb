# Stage events run in their rooms on the stand-in package, frame by frame:
# stage 5's psychic timer, stage 9's camera sway, stage 93's background fade,
# the overworld depth shift, stage 46's whoosh, stage 41's twister, falling
# block and projectile, and stage 44's cloud coins to platforms.
kw_add_test(game_events4_tests SOURCES events/StageEvents4Test.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
