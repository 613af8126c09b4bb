# The third boss's last warp marker taken by a dying player, played by key
# presses through the real start-up on a settings file that binds the
# restart.
kw_add_test(game_boss3_death_bonus_play_tests GL SOURCES bosses/encounters/Boss3DeathBonusPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss3_death_bonus_play_tests game_data)
