# The platform layer includes nothing from above it: every header that a file under
# bar/platform/ includes must be under bar/platform/ or spinner/.
# Run as: cmake -DSOURCE_DIR=<source tree> -P platform_includes.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/includes.cmake")

tree_includes(entries bar/platform)
get_filename_component(allowed_platform "${SOURCE_DIR}/bar/platform" REALPATH)
get_filename_component(allowed_spinner "${SOURCE_DIR}/spinner" REALPATH)
set(violations "")
foreach(entry IN LISTS entries)
  split_include("${entry}" shown name found)
  path_under("${found}" "${allowed_platform}" in_platform)
  path_under("${found}" "${allowed_spinner}" in_spinner)
  if(NOT in_platform AND NOT in_spinner)
    list(APPEND violations "${shown} includes ${name}")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "bar/platform/ includes from above it:\n  ${text}")
endif()
message(STATUS "${entries_FILES} files under bar/platform/ include only bar/platform/ and spinner/")
