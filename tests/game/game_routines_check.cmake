# The check that every routine of the game runs over the playing tests
# (PlayingTests.txt), but for those its kept list (RoutinesNotRun.txt)
# names. The playing tests' processes write what ran to one folder, which a
# first test empties; the check runs after all of them (ctest fixtures). The
# coverage build runs the playing tests alone (tools/dev coverage).
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/PlayingTests.txt kw_playing_tests REGEX "^[a-z0-9_]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/PlayingTests.txt)
set(KW_ROUTINE_RUNS_DIR ${CMAKE_BINARY_DIR}/routine-runs)
add_test(NAME game_routine_runs_clear COMMAND ${CMAKE_COMMAND} -E rm -rf ${KW_ROUTINE_RUNS_DIR})
set_tests_properties(game_routine_runs_clear PROPERTIES FIXTURES_SETUP game_routine_runs_clear)
foreach(program IN LISTS kw_playing_tests)
  if(NOT TEST ${program})
    message(FATAL_ERROR "PlayingTests.txt names ${program}, which is no test program")
  endif()
  set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "KW_ROUTINE_RUNS=${KW_ROUTINE_RUNS_DIR}")
  set_tests_properties(${program} PROPERTIES FIXTURES_REQUIRED game_routine_runs_clear FIXTURES_SETUP game_routines_ran)
endforeach()
kw_add_test(game_routines_check SOURCES RoutinesRunTest.cpp LIBS game_code game_package runner_run)
target_compile_definitions(game_routines_check PRIVATE
  KW_ROUTINE_RUNS_DIR="${KW_ROUTINE_RUNS_DIR}" KW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_tests_properties(game_routines_check PROPERTIES FIXTURES_REQUIRED game_routines_ran)
# It calls nothing of the game: the game's library is linked for its
# compiled-code rows, which its routines' registrars enter as it loads.
target_link_options(game_routines_check PRIVATE "LINKER:--no-as-needed")
