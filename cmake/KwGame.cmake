# kw_add_game(<target> SOURCES <files...> [LIBS <libs...>])
# Game code: the files become an object library, so every routine they define
# (each registers itself before main, and nothing else refers to it) reaches
# the programs that link <target>, together with the runner's link line.
function(kw_add_game target)
  cmake_parse_arguments(G "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} OBJECT ${G_SOURCES})
  target_link_libraries(${target} PUBLIC runner_run runner_code runner_os ${G_LIBS})
endfunction()

# kw_check_names(<target> GOOD <file> BAD <file> NAME <misspelled name>)
# A build step that compiles GOOD, which must compile, and BAD, which must
# fail to compile naming NAME: a misspelled name in game code is caught when
# the game is built, not when its line runs.
function(kw_check_names target)
  cmake_parse_arguments(C "" "GOOD;BAD;NAME" "DEPENDS" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DTOP=${CMAKE_SOURCE_DIR}
            -DGOOD=${C_GOOD} -DBAD=${C_BAD} -DNAME=${C_NAME} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckNames.cmake
    DEPENDS ${C_GOOD} ${C_BAD} ${C_DEPENDS} ${CMAKE_SOURCE_DIR}/cmake/CheckNames.cmake
    COMMENT "Checking that a misspelled name in game code does not compile"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
