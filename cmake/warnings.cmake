# The stricter warnings of the project's own sources (the program, its tests and benchmarks),
# and -Werror with QXBAR_WERROR. Set on each source file rather than on targets, so that code
# generated into the build tree (moc and rcc output, wayland-scanner's protocol code, the
# spinner's drawn resources) stays out of their reach.

set(QXBAR_OWN_WARNINGS -Wshadow -Wconversion -Wsign-conversion -Wpedantic
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
if(QXBAR_WERROR)
  list(APPEND QXBAR_OWN_WARNINGS -Werror)
endif()
# The folders held to them: the program's code, and the tests and benchmarks that drive it.
set(QXBAR_STRICT_FOLDERS bar spinner tests bench)

# Every build-system target defined in dir and the directories below it.
function(qxbar_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qxbar_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True in out when path lies in one of the folders (relative to the source tree).
function(qxbar_in_folders path folders out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(folder IN LISTS folders)
    cmake_path(APPEND CMAKE_SOURCE_DIR ${folder} OUTPUT_VARIABLE folder_path)
    cmake_path(IS_PREFIX folder_path ${path} NORMALIZE in_folder)
    if(in_folder)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Gives the warnings to the C and C++ sources, in any target, that lie in a strict folder.
function(qxbar_own_code_warnings)
  qxbar_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(done)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(c|cpp)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE generated)
      # A source property belongs to a directory: set once for each directory of a target.
      if(generated OR "${dir}|${path}" IN_LIST done)
        continue()
      endif()
      qxbar_in_folders(${path} "${QXBAR_STRICT_FOLDERS}" own)
      if(NOT own)
        continue()
      endif()
      list(APPEND done "${dir}|${path}")
      set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY
        COMPILE_OPTIONS ${QXBAR_OWN_WARNINGS})
    endforeach()
  endforeach()
endfunction()
