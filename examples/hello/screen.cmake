# SPDX-License-Identifier: MIT
# Run PROGRAM LOCALE (through EMULATOR, a list, when it is set) and compare
# its standard output with the file EXPECTED, byte for byte.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${LOCALE}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${LOCALE} exited with ${status}: ${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "${PROGRAM} ${LOCALE} printed\n${out}\ninstead of\n${want}")
endif()
