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

# Every allowed way in: beside the file, by the library's include directories, relative; a
# room of every layer, each reaching down only.
put(clean spinner/spin.h "// s")
put(clean spinner/spin.c "#include \"spin.h\"")
put(clean bar/platform/system/b.h "// b")
put(clean bar/platform/x11/a.cpp "#include \"platform/system/b.h\"" "#include \"../system/b.h\""
    "#include <QString>" "  #  include \"../../platform/system/b.h\"")
put(clean bar/platform/x11/a.h "// a")
put(clean bar/platform/desktop/d.cpp "#include \"platform/x11/a.h\"")
put(clean bar/platform/controls/c.cpp "#include <spin.h>" "#include \"platform/desktop/d.cpp\"")
put(clean bar/dialogs/dialog_openers.h "#include \"buttonbar/w.h\"")
put(clean bar/dialogs/frm_about.h "#include \"buttonbar/w.h\"")
put(clean bar/buttonbar/w.h "#include \"platform/system/b.h\"")
put(clean bar/buttonbar/w.cpp "#include \"w.h\"" "#include \"../model/s.h\"")
put(clean bar/launching/l.h "#include \"model/s.h\"")
put(clean bar/model/s.h "#include <platform/x11/a.h>")
put(clean bar/main/main.cpp "#include \"dialogs/frm_about.h\"" "#include \"model/s.h\"")
expect(clean platform_includes PASS "5 files under bar/platform/")
expect(clean dialog_door PASS "4 files under bar/model/, bar/launching/ and bar/buttonbar/")
expect(clean layers PASS "14 files in 14 rooms")
expect(clean no_mutual PASS "14 files:" "none both ways")

# Upward includes from the platform, some from a room deeper down, and forms reached past
# the door.
file(COPY "${WORK_DIR}/clean/" DESTINATION "${WORK_DIR}/faulty")
put(faulty bar/dialogs/frm_about_logic.h "// l")
put(faulty bar/platform/x11/a.cpp "#include \"platform/system/b.h\"" "#include \"buttonbar/w.h\""
    "#include \"../../model/s.h\"" "#include <dialogs/dialog_openers.h>")
put(faulty bar/platform/x11/deeper/e.cpp "#include \"launching/l.h\"")
put(faulty bar/buttonbar/w.cpp "#include \"w.h\"" "#include \"dialogs/frm_about.h\"")
put(faulty bar/model/s.h "#include <platform/system/b.h>" "#include <dialogs/frm_about_logic.h>")
put(faulty bar/launching/l.cpp "#include \"../dialogs/dialog_openers.h\"")
expect(faulty platform_includes FAIL "bar/platform/x11/a.cpp includes buttonbar/w.h"
       "bar/platform/x11/a.cpp includes ../../model/s.h"
       "bar/platform/x11/a.cpp includes dialogs/dialog_openers.h"
       "bar/platform/x11/deeper/e.cpp includes launching/l.h" NOT "platform/system/b.h")
expect(faulty dialog_door FAIL "bar/buttonbar/w.cpp includes dialogs/frm_about.h"
       "bar/model/s.h includes dialogs/frm_about_logic.h"
       "bar/launching/l.cpp includes ../dialogs/dialog_openers.h" NOT "platform/system/b.h")

# Rooms reached past the map: across the platform's rooms, the library from a room that is
# not the controls', a lower layer reaching up, and files in no room of the map.
file(COPY "${WORK_DIR}/clean/" DESTINATION "${WORK_DIR}/reach")
put(reach bar/platform/wayland/w.h "// w")
put(reach bar/platform/ini/p.h "// p")
put(reach bar/platform/x11/a.cpp "#include \"platform/wayland/w.h\"" "#include \"platform/system/b.h\"")
put(reach bar/platform/pictures/i.cpp "#include \"platform/ini/p.h\"")
put(reach bar/platform/forms/f.cpp "#include <spin.h>" "#include \"platform/desktop/d.cpp\"")
put(reach bar/model/s.h "#include \"launching/l.h\"")
put(reach bar/launching/l.h "#include \"platform/x11/a.h\"")
put(reach bar/platform/loose.cpp "// beside the rooms")
put(reach bar/extra/e.h "// a folder the map does not name")
expect(reach layers FAIL
       "bar/platform/x11/a.cpp (bar/platform/x11) includes platform/wayland/w.h"
       "bar/platform/pictures/i.cpp (bar/platform/pictures) includes platform/ini/p.h"
       "bar/platform/forms/f.cpp (bar/platform/forms) includes spin.h (spinner)"
       "bar/model/s.h (bar/model) includes launching/l.h"
       "bar/platform/loose.cpp is in no room" "bar/extra/e.h is in no room"
       NOT "includes platform/system/b.h" "includes platform/desktop/d.cpp" "launching/l.h (bar/launching) includes")

# Two folders that include each other, at any depth; a one-way include is no pair.
file(COPY "${WORK_DIR}/clean/" DESTINATION "${WORK_DIR}/mutual")
put(mutual bar/model/s.cpp "#include \"launching/l.h\"")
put(mutual bar/platform/x11/a.h "#include \"platform/desktop/d.h\"")
put(mutual bar/platform/desktop/d.h "// d")
put(mutual bar/platform/x11/deeper/k.h "#include \"platform/x11/a.h\"")
expect(mutual no_mutual FAIL
       "bar/launching and bar/model include each other: bar/launching/l.h includes model/s.h; bar/model/s.cpp includes launching/l.h"
       "bar/platform/desktop and bar/platform/x11 include each other"
       NOT "bar/platform/x11/deeper and" "bar/buttonbar and")

# A quoted include the checks cannot follow, and folders with nothing to check.
file(COPY "${WORK_DIR}/clean/" DESTINATION "${WORK_DIR}/unfollowed")
put(unfollowed bar/platform/x11/a.cpp "#include \"platform/gone.h\"")
put(unfollowed bar/buttonbar/w.cpp "#include \"dialogs/gone.h\"")
expect(unfollowed platform_includes FAIL "bar/platform/x11/a.cpp: \"platform/gone.h\" is not found")
expect(unfollowed layers FAIL "bar/platform/x11/a.cpp: \"platform/gone.h\" is not found")
expect(unfollowed no_mutual FAIL "bar/buttonbar/w.cpp: \"dialogs/gone.h\" is not found")
expect(unfollowed dialog_door FAIL "bar/buttonbar/w.cpp: \"dialogs/gone.h\" is not found")
# Qt's private headers only in the platform layer.
put(private bar/platform/x11/a.cpp "#include <QtGui/private/qhighdpiscaling_p.h>")
put(private bar/buttonbar/w.cpp "#include <qpa/qplatformwindow_p.h>" "#include <QWidget>")
put(private bar/model/s.h "#include <QtGui/private/qguiapplication_p.h>")
expect(private qt_private FAIL "bar/buttonbar/w.cpp includes qpa/qplatformwindow_p.h"
       "bar/model/s.h includes QtGui/private/qguiapplication_p.h" NOT "x11/a.cpp" "QWidget")
put(privateclean bar/platform/x11/a.cpp "#include <QtGui/private/qhighdpiscaling_p.h>")
put(privateclean bar/buttonbar/w.cpp "#include <QWidget>")
expect(privateclean qt_private PASS)
put(empty bar/README "nothing")
expect(empty platform_includes FAIL "no files under bar/platform")
expect(empty dialog_door FAIL "no files under bar/model;bar/launching;bar/buttonbar")
expect(empty layers FAIL "no files under bar;spinner")
expect(empty no_mutual FAIL "no files under bar;spinner")
expect(empty qt_private FAIL "no files under bar/ outside bar/platform/")

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every layering check passes the clean tree and names every planted fault")
