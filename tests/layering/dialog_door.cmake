# The bar reaches its dialogs through one door, the hooks of buttonbar/dialog_hooks.h that the
# program's start sets: no file under bar/model/, bar/launching/ or bar/buttonbar/ includes a
# header of bar/dialogs/.
# Run as: cmake -DSOURCE_DIR=<source tree> -P dialog_door.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/includes.cmake")

tree_includes(entries bar/model bar/launching bar/buttonbar)
get_filename_component(dialogs "${SOURCE_DIR}/bar/dialogs" REALPATH)
set(violations "")
foreach(entry IN LISTS entries)
  split_include("${entry}" shown name found)
  path_under("${found}" "${dialogs}" in_dialogs)
  if(in_dialogs)
    list(APPEND violations "${shown} includes ${name}")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "below bar/dialogs/, files include a dialog header:\n  ${text}")
endif()
message(STATUS "${entries_FILES} files under bar/model/, bar/launching/ and bar/buttonbar/ include no dialog header")
