# The storm boss's layers, clouds, drawing and contacts with the boss-fight
# avatars; the avatars' contact methods, enemy contacts, animation ends and
# drawing; the Ruzova avatar's end step, star trail and wall contact.
kw_add_test(game_boss_avatars_tests GL SOURCES bosses/BossAvatarsTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
