# The layering checks fail on planted faults and pass a clean tree: small trees are written
# under WORK_DIR and each check is run on them as ctest runs it on the real one.
# Run as: cmake -DWORK_DIR=<scratch directory> -P planted_faults.cmake
if(NOT WORK_DIR)
  message(FATAL_ERROR "WORK_DIR is not set")
endif()
set(checks "${CMAKE_CURRENT_LIST_DIR}")
set(failures "")

# put(tree path line...): a file of the tree whose lines are the given ones.
function(put tree path)
  list(JOIN ARGN "\n" text)
  file(WRITE "${WORK_DIR}/${tree}/${path}" "${text}\n")
endfunction()

# expect(tree check outcome text...): outcome PASS or FAIL; every text must be in the
# check's output; with FAIL, a text after NOT must be absent from it.
function(expect tree check outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/${tree}
                  -P ${checks}/${check}.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  set(what "${check} on ${tree}")
  if(outcome STREQUAL "PASS" AND NOT rc EQUAL 0)
    set(problem "${what} failed:\n${out}")
  elseif(outcome STREQUAL "FAIL" AND rc EQUAL 0)
    set(problem "${what} passed:\n${out}")
  endif()
  set(absent OFF)
  foreach(text IN LISTS ARGN)
    if(text STREQUAL "NOT")
      set(absent ON)
      continue()
    endif()
    string(FIND "${out}" "${text}" at)
    if(NOT absent AND at EQUAL -1)
      string(APPEND problem "${what}: no \"${text}\" in:\n${out}")
    elseif(absent AND NOT at EQUAL -1)
      string(APPEND problem "${what}: \"${text}\" should not be named in:\n${out}")
    endif()
  endforeach()
  if(problem)
    set(failures "${failures}${problem}\n" PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")

# Every allowed way in: beside the file, by the library's include directories, relative.
put(clean spinner/spin.h "// s")
put(clean bar/platform/b.h "// b")
put(clean bar/platform/a.cpp "#include \"platform/b.h\"" "#include \"b.h\"" "#include <spin.h>"
    "#include <QString>" "  #  include \"../platform/b.h\"")
put(clean bar/dialogs/dialog_openers.h "// d")
put(clean bar/dialogs/frm_about.h "#include \"buttonbar/w.h\"")
put(clean bar/buttonbar/w.h "#include \"platform/b.h\"")
put(clean bar/buttonbar/w.cpp "#include \"w.h\"" "#include \"../model/s.h\"")
put(clean bar/model/s.h "#include <platform/b.h>")
expect(clean platform_includes PASS "2 files under bar/platform/")
expect(clean dialog_door PASS "3 files under bar/model/, bar/launching/ and bar/buttonbar/")

# Upward includes from the platform, and forms reached past the door.
file(COPY "${WORK_DIR}/clean/" DESTINATION "${WORK_DIR}/faulty")
put(faulty bar/dialogs/frm_about_logic.h "// l")
put(faulty bar/platform/a.cpp "#include \"platform/b.h\"" "#include \"buttonbar/w.h\""
    "#include \"../model/s.h\"" "#include <dialogs/dialog_openers.h>")
put(faulty bar/buttonbar/w.cpp "#include \"w.h\"" "#include \"dialogs/frm_about.h\"")
put(faulty bar/model/s.h "#include <platform/b.h>" "#include <dialogs/frm_about_logic.h>")
put(faulty bar/launching/l.cpp "#include \"../dialogs/dialog_openers.h\"")
expect(faulty platform_includes FAIL "bar/platform/a.cpp includes buttonbar/w.h"
       "bar/platform/a.cpp includes ../model/s.h"
       "bar/platform/a.cpp includes dialogs/dialog_openers.h" NOT "platform/b.h")
expect(faulty dialog_door FAIL "bar/buttonbar/w.cpp includes dialogs/frm_about.h"
       "bar/model/s.h includes dialogs/frm_about_logic.h"
       "bar/launching/l.cpp includes ../dialogs/dialog_openers.h" NOT "platform/b.h")

# A quoted include the checks cannot follow, and folders with nothing to check.
file(COPY "${WORK_DIR}/clean/" DESTINATION "${WORK_DIR}/unfollowed")
put(unfollowed bar/platform/a.cpp "#include \"platform/gone.h\"")
put(unfollowed bar/buttonbar/w.cpp "#include \"dialogs/gone.h\"")
expect(unfollowed platform_includes FAIL "bar/platform/a.cpp: \"platform/gone.h\" is not found")
expect(unfollowed dialog_door FAIL "bar/buttonbar/w.cpp: \"dialogs/gone.h\" is not found")
put(empty bar/README "nothing")
expect(empty platform_includes FAIL "no files under bar/platform")
expect(empty dialog_door FAIL "no files under bar/model;bar/launching;bar/buttonbar")

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "both layering checks pass the clean tree and name every planted fault")
