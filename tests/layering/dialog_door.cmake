# The bar reaches its dialogs through one door: of bar/dialogs/, files under bar/startup/
# and bar/window/ include only dialog_openers.h, never a form or its logic.
# Run as: cmake -DSOURCE_DIR=<source tree> -P dialog_door.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/includes.cmake")

tree_includes(entries bar/startup bar/window)
get_filename_component(dialogs "${SOURCE_DIR}/bar/dialogs" REALPATH)
set(door "${dialogs}/dialog_openers.h")
set(violations "")
foreach(entry IN LISTS entries)
  split_include("${entry}" shown name found)
  path_under("${found}" "${dialogs}" in_dialogs)
  if(in_dialogs AND NOT found STREQUAL door)
    list(APPEND violations "${shown} includes ${name}")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "bar/startup/ and bar/window/ pass by dialog_openers.h:\n  ${text}")
endif()
message(STATUS "${entries_FILES} files under bar/startup/ and bar/window/ reach bar/dialogs/ only by dialog_openers.h")
