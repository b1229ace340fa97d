# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file of the core library includes a Widgets or X11 header: the core must build,
# and its tests run, without a display. Run as: cmake -DCORE_DIR=<src/core> -P layering.cmake
file(GLOB_RECURSE sources "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        if(line MATCHES "[<\"/](QtWidgets|X11|xcb|QWidget|QApplication|QDialog|QMessageBox|QMainWindow)[/>.\"]"
           OR line MATCHES "[<\"]ui/")
            string(APPEND faults "  ${source}: ${line}\n")
        endif()
    endforeach()
endforeach()
list(LENGTH sources count)
if(count EQUAL 0)
    message(FATAL_ERROR "no core sources found under ${CORE_DIR}")
endif()
if(faults)
    message(FATAL_ERROR "the core library reaches for Widgets, X11 or the ui layer:\n${faults}")
endif()
message(STATUS "${count} core files, none includes Widgets, X11 or the ui layer")
