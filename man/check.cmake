# Checks the manual pages of a build directory:
#  - mandoc -T lint reports no warning or error for any page;
#  - man renders every page and every link page without a warning;
#  - every exported name has a page.
# Run as: cmake -DMANDOC=... -DMAN=... -DMAN_DIR=.../man3 -DPAGES=... -DLINKS=...
#               -DEXPORTS=... -P check.cmake
set(failed "")
foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${MANDOC} -T lint -W warning ${MAN_DIR}/${page}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR out)
    string(APPEND failed "mandoc on ${page}:\n${out}\n")
  endif()
endforeach()

get_filename_component(manpath ${MAN_DIR} DIRECTORY)
foreach(name IN LISTS PAGES LINKS)
  string(REGEX REPLACE "\\.3$" "" name ${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_KEEP_FORMATTING=
                          MANPAGER=cat PAGER=cat LC_ALL=C.UTF-8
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
message(STATUS "man pages: ${npages} pages and ${nlinks} links lint clean and render")
