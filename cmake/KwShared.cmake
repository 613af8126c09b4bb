# Shared libraries made of the runner's and the game's archives, which test
# programs (tests/CMakeLists.txt) and fuzz targets (tests/fuzz) load in place
# of a static copy each.

# The libraries outside the project that targets link, through every target of
# the project they link in turn: what a shared library made of their archives
# must link itself.
function(kw_outside_link_items out)
  set(seen)
  set(items)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(item ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(TARGET ${item})
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported)
          list(APPEND queue ${item})
          continue()
        endif()
      endif()
      list(APPEND items ${item})
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES items)
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# kw_shared_from_archives(<target> ARCHIVES <libs...> [LINK <libs...>]): a
# shared library holding every object of the archives, linking LINK and the
# outside libraries the archives need; programs that link it see the same
# compile definitions and outside libraries as the archives would give them.
function(kw_shared_from_archives target)
  cmake_parse_arguments(S "" "" "ARCHIVES;LINK" ${ARGN})
  add_library(${target} SHARED ${CMAKE_SOURCE_DIR}/tests/support/SharedLibrary.cpp)
  kw_outside_link_items(outside ${S_ARCHIVES})
  set(files)
  foreach(a ${S_ARCHIVES})
    list(APPEND files $<TARGET_FILE:${a}>)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${a},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  add_dependencies(${target} ${S_ARCHIVES})
  # Calls inside the library bind to its own functions when it is loaded, so
  # that start-up does not look tens of thousands of symbols up by name (no
  # test program defines a function the libraries define).
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  # Programs link the outside libraries too (they may call them), but take
  # none of their compile settings, as with the archives, whose outside
  # libraries are their own. The allocation operators: runner_base holds
  # them, and every program or library that links one of these libraries
  # holds a copy of its own (runner/base/MemoryOperators.inc).
  set(outside_link_only)
  foreach(item ${outside})
    list(APPEND outside_link_only "$<LINK_ONLY:${item}>")
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive ${outside}
    PUBLIC ${S_LINK} INTERFACE ${outside_link_only} "$<LINK_LIBRARY:WHOLE_ARCHIVE,runner_new>")
endfunction()
