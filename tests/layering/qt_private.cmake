# Qt's private headers (an `_p.h` or a `private/` path) may change with any Qt release: only
# the platform layer includes them, each behind a function of its own, so the bar, its input
# and its dialogs never do.
# Run as: cmake -DSOURCE_DIR=<source tree> -P qt_private.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/bar/*.cpp" "${SOURCE_DIR}/bar/*.h")
list(FILTER sources EXCLUDE REGEX "^bar/platform/")
if(NOT sources)
  message(FATAL_ERROR "no files under bar/ outside bar/platform/")
endif()
set(violations "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "[<\"]([^>\"]*(/private/|^private/|_p\\.h)[^>\"]*)[>\"]")
      list(APPEND violations "${source} includes ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Qt private headers outside bar/platform/:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of bar/ outside bar/platform/ include no Qt private header")
