# Unity groups: runs of a target's files that compile as one unit, so that
# the headers and the precompiled header are read, and the inline functions
# and templates they share compiled, once for the run in place of once a
# file. The groups are cmake/unity-groups.txt, written by tools/unity-groups.sh
# (tools/dev unity-groups), which keeps a file in a group only when the group
# compiles and gives each of the file's functions the same machine code as
# the file compiled alone. A file that no group names compiles alone.
#
# Each group's files stay in the target's order, so the objects and their
# static initialisation (the game's routines register themselves in link
# order) come in the order they did. A unit includes its files by their path
# from the checkout's top, found through the top's include folder: source
# positions come out as they do for a file compiled alone, and a unit's text
# is the same in every checkout, so ccache hands its object to all of them.
#
# The groups were checked with GCC: another compiler compiles each file alone,
# but for the fuzz build's clang, under which every group compiles as well;
# there they take a sixth off the instrumented compile of the game's code
# (the precompiled header's load and the inline functions the files share,
# once a unit).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR KW_FUZZ)
  set(kw_unity_default ON)
else()
  set(kw_unity_default OFF)
endif()
option(KW_UNITY "Compile the groups of cmake/unity-groups.txt as one unit each" ${kw_unity_default})

# The groups file: a line naming a target opens a group of that target; the
# indented lines below it are its files, from the checkout's top. Lines
# starting with # are comments.
set(KW_UNITY_GROUPS ${CMAKE_SOURCE_DIR}/cmake/unity-groups.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KW_UNITY_GROUPS})

# Source properties that give a file compile settings of its own: such a file
# compiles alone whatever the groups say.
set(kw_unity_own_settings COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
  SKIP_PRECOMPILE_HEADERS HEADER_FILE_ONLY GENERATED)

# kw_unity_apply(): swaps each run of grouped files in the targets' sources
# for the unit that includes them. Called when the configure step ends, once
# every target has all of its sources.
function(kw_unity_apply)
  if(NOT KW_UNITY OR NOT EXISTS ${KW_UNITY_GROUPS})
    return()
  endif()
  file(STRINGS ${KW_UNITY_GROUPS} lines)
  set(targets)
  set(group 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    elseif(line MATCHES "^[ \t]+([^ \t].*[^ \t]|[^ \t])[ \t]*$")
      # A member: its group and its place in it.
      set(member ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
      set(kw_group_of_${target}_${member} ${group})
      set(kw_place_of_${target}_${member} ${place})
      math(EXPR place "${place} + 1")
    else()
      string(STRIP "${line}" target)
      list(APPEND targets ${target})
      math(EXPR group "${group} + 1")
      set(place 0)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    if(TARGET ${target})
      kw_unity_target(${target})
    endif()
  endforeach()
endfunction()

# The target's sources with each run of two or more files of one group, in
# the group's order, swapped for a unit.
macro(kw_unity_end_run)
  list(LENGTH run length)
  if(length GREATER 1)
    kw_unity_unit(${target} unit ${run})
    list(APPEND out ${unit})
  else()
    list(APPEND out ${run})
  endif()
  set(run)
  set(run_group "")
  set(run_place -1)
endmacro()
function(kw_unity_target target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(out)
  set(run)
  set(run_group "")
  set(run_place -1)
  foreach(source IN LISTS sources)
    set(group "")
    if(NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE absolute)
      if(DEFINED kw_group_of_${target}_${absolute})
        set(group ${kw_group_of_${target}_${absolute}})
        set(place ${kw_place_of_${target}_${absolute}})
        foreach(property IN LISTS kw_unity_own_settings)
          get_source_file_property(value ${absolute} DIRECTORY ${dir} ${property})
          if(value)
            set(group "")
          endif()
        endforeach()
      endif()
    endif()
    math(EXPR next "${run_place} + 1")
    if(group AND group STREQUAL run_group AND place EQUAL next)
      list(APPEND run ${absolute})
      set(run_place ${place})
    else()
      kw_unity_end_run()
      if(group)
        set(run ${absolute})
        set(run_group ${group})
        set(run_place ${place})
      else()
        list(APPEND out "${source}")
      endif()
    endif()
  endforeach()
  kw_unity_end_run()
  set_property(TARGET ${target} PROPERTY SOURCES ${out})
endfunction()

# kw_unity_unit(<target> <out> <files...>): writes the unit of the files (only
# when its text changes, so that a new configure step rebuilds nothing) and
# sets <out> to its path. A unit is named after its first file.
function(kw_unity_unit target out)
  set(text "// ${target}: these files compile as one unit (cmake/unity-groups.txt). A name\n")
  string(APPEND text "// that two of them define each for itself clashes here: rename it, or\n")
  string(APPEND text "// group the files again (tools/dev unity-groups).\n")
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  list(GET ARGN 0 first)
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${first})
  string(REPLACE "/" "_" name "${name}")
  set(unit ${CMAKE_BINARY_DIR}/unity/${target}/${name})
  set(current "")
  if(EXISTS ${unit})
    file(READ ${unit} current)
  endif()
  if(NOT current STREQUAL text)
    file(WRITE ${unit} "${text}")
  endif()
  set(${out} ${unit} PARENT_SCOPE)
endfunction()
