# SPDX-License-Identifier: MIT
# cmake -DCXX=compiler -DSOURCE=compile_check.cpp -DINCLUDE=dir "-DFLAGS=..." [-DCASES=...]
#       -P compile_check.cmake
#
# Compiles compile_check.cpp once per case with every warning an error
# (-fsyntax-only: nothing is linked or run, so cross compilers work too)
# and checks the verdict: case 0 compiles, each other case fails with a
# message that names the reason, so that a case never passes by failing
# for another one.
set(cases
  "1|contiguous range"
  "2|contiguous range"
  "3|deleted"
  "4|nodiscard"
  "5|deleted|constructible"
  "6|format"
  "7|format"
  "8|nodiscard"
  "9|format"
  "10|format"
  "11|format"
  "13|a whole range to sort must be contiguous"
  "14|a whole range to sort must be contiguous"
  "15|invalid conversion|cannot initialize"
  "16|discards qualifiers|drops 'const' qualifier"
  "17|a const table gives no mutable entry"
  "18|nodiscard"
  "19|nodiscard"
  "20|the same iterator type"
  "21|modifiable elements"
  "12|nodiscard")
# Another source gives its own list: CASES, "N|reason" items as above.
if(DEFINED CASES)
  set(cases ${CASES})
elseif(CXX MATCHES "clang")
  list(APPEND cases "22|the key reads an argument that the plural does not pass") # diagnose_if: clang's
endif()
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(base ${CXX} -fsyntax-only -Wall -Wextra -Wformat=2 -Werror ${flags} -I${INCLUDE} ${SOURCE})

execute_process(COMMAND ${base} -DCASE=0 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "case 0 must compile without a warning:\n${out}")
endif()
set(failed "")
foreach(c IN LISTS cases)
  string(REGEX REPLACE "^([0-9]+)\\|.*" "\\1" n "${c}")
  string(REGEX REPLACE "^[0-9]+\\|" "" why "${c}")
  execute_process(COMMAND ${base} -DCASE=${n} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    list(APPEND failed "case ${n} compiled; it must fail for: ${why}")
  elseif(NOT out MATCHES "${why}")
    list(APPEND failed "case ${n} failed without naming '${why}':\n${out}")
  else()
    message(STATUS "case ${n}: refused (${why})")
  endif()
endforeach()
if(failed)
  string(JOIN "\n" failed ${failed})
  message(FATAL_ERROR "${failed}")
endif()
