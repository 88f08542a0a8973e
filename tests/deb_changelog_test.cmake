# SPDX-License-Identifier: MIT
# The packages' version check: zo_deb_revision() against changelogs whose
# newest entry has the project's version, another one, or no proper
# header.  Each case runs in a cmake process of its own (a mismatch is a
# fatal error, as it is at configure time).
# Run as: cmake -DFUNCTIONS=.../debian-changelog.cmake -DWORK=DIR -P deb_changelog_test.cmake
if(DEFINED CASE_FILE)
  # One case: print the revision that zo_deb_revision() finds.
  include(${FUNCTIONS})
  zo_deb_revision(${CASE_FILE} zolocale ${UPSTREAM} revision)
  message("revision=${revision}")
  return()
endif()

# first line (up to "; urgency=medium") | project version | the revision,
# or FAIL and a part of the message
set(cases
  "zolocale (1.0.0-1) unstable|1.0.0|1"
  "zolocale (1.0.0-2+b1) bookworm|1.0.0|2+b1"
  "zolocale (1.2.10-1) unstable|1.2.10|1"
  "zolocale (1.1.0-1) unstable|1.0.0|FAIL|the newest entry is 1.1.0-1"
  "zolocale (11.0.0-1) unstable|1.0.0|FAIL|the newest entry is 11.0.0-1"
  "zolocale (1.0.0.1-1) unstable|1.0.0|FAIL|the newest entry is 1.0.0.1-1"
  "zolocale (1x0x0-1) unstable|1.0.0|FAIL|the newest entry is 1x0x0-1"
  "zolocale (1.0.0) unstable|1.0.0|FAIL|is not UPSTREAM-REVISION"
  "zolocale (1:1.0.0-1) unstable|1.0.0|FAIL|is not UPSTREAM-REVISION"
  "libzolocale (1.0.0-1) unstable|1.0.0|FAIL|is for 'libzolocale'"
  "  * An item before any header.|1.0.0|FAIL|is not an entry's header"
  "zolocale (1.0.0-1)|1.0.0|FAIL|is not an entry's header")

set(failed "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 head)
  list(GET fields 1 upstream)
  list(GET fields 2 want)
  math(EXPR n "${n} + 1")
  set(file ${WORK}/changelog.${n})
  file(WRITE ${file} "${head}; urgency=medium\n\n  * A change.\n\n -- A B <a@b.example>  Wed, 23 Dec 2026 19:00:00 +0000\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFUNCTIONS=${FUNCTIONS} -DCASE_FILE=${file}
                          -DUPSTREAM=${upstream} -P ${CMAKE_CURRENT_LIST_FILE}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(want STREQUAL "FAIL")
    list(GET fields 3 message)
    string(FIND "${flat}" "${message}" at)
    if(rc EQUAL 0 OR at LESS 0)
      string(APPEND failed "'${head}' with ${upstream}: want a failure naming "
                           "'${message}', got (${rc}): ${out}\n")
    endif()
  elseif(NOT rc EQUAL 0 OR NOT out MATCHES "revision=([^\n]*)\n" OR
         NOT CMAKE_MATCH_1 STREQUAL want)
    string(APPEND failed "'${head}' with ${upstream}: want revision ${want}, got (${rc}): ${out}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "deb_changelog:\n${failed}")
endif()
message(STATUS "deb_changelog: ${n} changelog heads checked")
