# kw_add_game(<target> SOURCES <files...> [LIBS <libs...>])
# Game code: the files become an object library, so every routine they define
# (each registers itself before main, and nothing else refers to it) reaches
# the programs that link <target>, together with the runner's link line.
function(kw_add_game target)
  cmake_parse_arguments(G "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} OBJECT ${G_SOURCES})
  target_link_libraries(${target} PUBLIC runner_run runner_code runner_os ${G_LIBS})
endfunction()

# kw_check_names(<target> GOOD <file> BAD <file> <name> [<file> <name> ...])
# A build step that compiles GOOD, which must compile, and each BAD file, which
# must fail to compile naming its misspelled name: a misspelled name in game
# code is caught when the game is built, not when its line runs.
function(kw_check_names target)
  cmake_parse_arguments(C "" "GOOD" "BAD;DEPENDS" ${ARGN})
  list(LENGTH C_BAD count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "kw_check_names(${target}): BAD takes pairs of a file and the name it misspells")
  endif()
  set(bad_files)
  foreach(i RANGE 0 ${count} 2)
    if(i LESS count)
      list(GET C_BAD ${i} file)
      list(APPEND bad_files ${file})
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DTOP=${CMAKE_SOURCE_DIR}
            -DGOOD=${C_GOOD} "-DBAD=${C_BAD}" -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckNames.cmake
    DEPENDS ${C_GOOD} ${bad_files} ${C_DEPENDS} ${CMAKE_SOURCE_DIR}/cmake/CheckNames.cmake
    COMMENT "Checking that misspelled names in game code do not compile"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

# kw_link_runner_whole(<executable>): in a KW_UNREACHED build, writes
# <build>/unreached/<executable>.archives, the runner's archives one a line,
# that tools/unreached.sh links whole into that executable's link again to
# find the functions it drops. The executable itself links as usual.
function(kw_link_runner_whole target)
  if(NOT KW_UNREACHED)
    return()
  endif()
  set(archives)
  foreach(lib IN LISTS kw_runner_archives)
    if(TARGET ${lib} AND NOT lib STREQUAL pack)
      list(APPEND archives "$<TARGET_FILE:${lib}>")
      add_dependencies(${target} ${lib})
    endif()
  endforeach()
  list(JOIN archives "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/unreached/${target}.archives CONTENT "${lines}\n")
endfunction()
