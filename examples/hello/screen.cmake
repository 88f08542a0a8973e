# SPDX-License-Identifier: MIT
# Run PROGRAM LOCALE (through EMULATOR, a list, when it is set) and compare
# its standard output with the file EXPECTED, byte for byte.  Without
# LOCALE the program runs without an argument, with the locale variables
# LANGUAGE, LC_ALL, LC_MESSAGES and LANG set to the four values of VALUES (a
# list; "-" unsets the variable).
set(vars LANGUAGE LC_ALL LC_MESSAGES LANG)
if(DEFINED LOCALE)
  set(args ${LOCALE})
  set(what "${PROGRAM} ${LOCALE}")
else()
  set(args "")
  set(what "${PROGRAM}")
  foreach(var IN LISTS vars)
    list(POP_FRONT VALUES value)
    if(value STREQUAL "-")
      unset(ENV{${var}})
    else()
      set(ENV{${var}} "${value}")
      string(APPEND what " ${var}=${value}")
    endif()
  endforeach()
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${what} exited with ${status}: ${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "${what} printed\n${out}\ninstead of\n${want}")
endif()
