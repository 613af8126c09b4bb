# Each boss encounter played in its room on the stand-in package through the
# real start-up, from the room the game enters it from to the players' way
# out, every hit landed by a player's own action: one program per encounter,
# so that they run side by side. None reads a pixel: their frames draw on
# the no-op driver.
foreach(encounter Boss1 Boss2 Boss3 Boss4 Boss5 Boss6 Storm)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bosses/encounters/${encounter}EncounterTest.cpp)
    string(TOLOWER ${encounter} name)
    kw_add_test(game_${name}_encounter_tests GL SOURCES bosses/encounters/${encounter}EncounterTest.cpp BootedGame.cpp NoRasterising.cpp
      LIBS game_code game_package runner_run pack runner_os)
    add_dependencies(game_${name}_encounter_tests game_data)
  endif()
endforeach()

# Deaths and restarts inside the second and the sixth boss's encounters.
kw_add_test(game_boss_deaths_play_tests GL SOURCES bosses/encounters/BossDeathsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss_deaths_play_tests game_data)

# The third boss's first attack seen whole by a player who keeps away.
kw_add_test(game_boss3_stand_play_tests GL SOURCES bosses/encounters/Boss3StandPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss3_stand_play_tests game_data)

# The third boss's star shower reached by play: the falling stars' trails.
kw_add_test(game_boss3_star_trails_play_tests GL SOURCES bosses/encounters/Boss3StarTrailsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_boss3_star_trails_play_tests game_data)
