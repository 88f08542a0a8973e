# SPDX-License-Identifier: MIT
# Checks the manual pages of a build directory:
#  - mandoc -T lint reports no warning or error for any page;
#  - man renders every page and every link page without a warning;
#  - every exported name has a page;
#  - OTHER_PAGES (full paths, other sections) lint clean and render too.
# Run as: cmake -DMANDOC=... -DMAN=... -DMAN_DIR=.../man3 -DPAGES=... -DLINKS=...
#               -DOTHER_PAGES=... -DEXPORTS=... -P check.cmake
set(failed "")
set(files "")
foreach(page IN LISTS PAGES)
  list(APPEND files ${MAN_DIR}/${page})
endforeach()
foreach(file IN LISTS files OTHER_PAGES)
  execute_process(COMMAND ${MANDOC} -T lint -W warning ${file}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR out)
    string(APPEND failed "mandoc on ${file}:\n${out}\n")
  endif()
endforeach()

set(render_env MANWIDTH=80 MANPAGER=cat PAGER=cat LC_ALL=C.UTF-8)
foreach(file IN LISTS OTHER_PAGES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${render_env} ${MAN} --warnings -l ${file}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR err OR NOT out MATCHES "NAME")
    string(APPEND failed "man -l ${file} (status ${rc}):\n${err}\n")
  endif()
endforeach()

get_filename_component(manpath ${MAN_DIR} DIRECTORY)
foreach(name IN LISTS PAGES LINKS)
  string(REGEX REPLACE "\\.3$" "" name ${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${render_env}
                          ${MAN} --warnings -M ${manpath} 3 ${name}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR err OR NOT out MATCHES "NAME")
    string(APPEND failed "man 3 ${name} (status ${rc}):\n${err}\n")
  endif()
endforeach()

file(STRINGS ${EXPORTS} exported)
foreach(name IN LISTS exported)
  if(NOT EXISTS ${MAN_DIR}/${name}.3)
    string(APPEND failed "no page for the exported name ${name}\n")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "man pages:\n${failed}")
endif()
list(LENGTH PAGES npages)
list(LENGTH LINKS nlinks)
list(LENGTH OTHER_PAGES nother)
message(STATUS "man pages: ${npages} pages, ${nlinks} links and ${nother} other pages lint clean and render")
