# Runs the program headless on a fresh data folder with one automation script and fails on a
# failed script step, a missing sprite frame, or an error the program logged on the way.
# -DPROGRAM=<parvolux> -DSCRIPT=<file> -DWORK_DIR=<folder for data and screenshots>
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/data")
execute_process(
    COMMAND "${PROGRAM}" --headless --script "${SCRIPT}" --data-dir "${WORK_DIR}/data"
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 600)
set(log "${output}${errors}")
file(WRITE "${WORK_DIR}/program.log" "${log}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program ended with ${status}; see ${WORK_DIR}/program.log")
endif()
string(REGEX MATCHALL "[^\n]*(no sprite frame|[Ss]cript failed|[Ee]rror|ERROR|cannot|Assert failed)[^\n]*"
       bad "${log}")
if(bad)
    list(JOIN bad "\n" lines)
    message(FATAL_ERROR "the walk logged:\n${lines}")
endif()
