# The map of rooms: every file of bar/ and spinner/ sits in a room of the map below, and
# includes only its own room and the rooms the map lets it reach. A new folder, or a file
# beside the rooms instead of in one, fails until the map names it.
# Run as: cmake -DSOURCE_DIR=<source tree> -P layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/includes.cmake")

# room=what it may include besides itself, comma-separated (a folder stands for every room
# under it).
# Bottom to top; HACKING.md draws the same map.
set(platform_base bar/platform/system)
set(platform_services bar/platform/system,bar/platform/ini,bar/platform/pictures,bar/platform/x11,bar/platform/wayland)
set(map
  "spinner="
  "bar/platform/system="
  "bar/platform/ini=${platform_base}"
  "bar/platform/pictures=${platform_base}"
  "bar/platform/x11=${platform_base}"
  "bar/platform/wayland=${platform_base}"
  "bar/platform/desktop=${platform_services}"
  "bar/platform/forms=${platform_services},bar/platform/desktop"
  "bar/platform/controls=bar/platform,spinner"
  "bar/model=bar/platform"
  "bar/launching=bar/model,bar/platform"
  "bar/buttonbar=bar/launching,bar/model,bar/platform"
  "bar/dialogs=bar/buttonbar,bar/launching,bar/model,bar/platform"
  "bar/main=bar")
set(rooms "")
foreach(row IN LISTS map)
  string(FIND "${row}" "=" at)
  string(SUBSTRING "${row}" 0 ${at} room)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${row}" ${at} -1 reach)
  string(REPLACE "," ";" reach "${reach}")
  list(APPEND rooms "${room}")
  set("reach_${room}" "${reach}")
endforeach()

# The room of a folder: the map's room that is the folder itself; "" when none is.
function(room_of folder result)
  if(folder IN_LIST rooms)
    set(${result} "${folder}" PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

# True when room may include target: its own room, or target under one it may reach.
function(may_reach room target result)
  set(${result} OFF PARENT_SCOPE)
  if(room STREQUAL target)
    set(${result} ON PARENT_SCOPE)
    return()
  endif()
  foreach(allowed IN LISTS "reach_${room}")
    if(target STREQUAL allowed OR target MATCHES "^${allowed}/")
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE all RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/bar/*.h" "${SOURCE_DIR}/bar/*.cpp"
     "${SOURCE_DIR}/spinner/*.h" "${SOURCE_DIR}/spinner/*.c")
set(violations "")
foreach(file IN LISTS all)
  get_filename_component(folder "${file}" DIRECTORY)
  room_of("${folder}" room)
  if(room STREQUAL "")
    list(APPEND violations "${file} is in no room of the map")
  endif()
endforeach()

tree_includes(entries bar spinner)
foreach(entry IN LISTS entries)
  split_include("${entry}" shown name found)
  get_filename_component(from "${shown}" DIRECTORY)
  folder_of("${found}" to)
  room_of("${from}" room)
  if(room STREQUAL "")
    continue() # named above
  endif()
  may_reach("${room}" "${to}" allowed)
  if(NOT allowed)
    list(APPEND violations "${shown} (${room}) includes ${name} (${to})")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "files outside the map of rooms or reaching past it:\n  ${text}")
endif()
list(LENGTH rooms count)
message(STATUS "${entries_FILES} files in ${count} rooms include only what the map lets them reach")
