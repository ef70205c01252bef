# Writes the test functions of the Qt Test program PROGRAM to OUTPUT, one a line.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} -functions
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status
    ERROR_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} -functions failed: ${status}")
endif()
string(REPLACE "()" "" listing "${listing}")
file(WRITE ${OUTPUT} "${listing}")
