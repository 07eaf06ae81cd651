# Runs the program headless with each automation script in turn, every run on the same fresh
# data folder (so later scripts see what earlier ones saved), and fails on a failed script step,
# a missing sprite frame, or an error the program logged on the way.
# It draws one pixel per design point: the steps are in design points, so they land as they would
# at the phone's size, and the software renderer has a quarter of the pixels to fill.
# -DPROGRAM=<parvolux> -DSCRIPT_DIR=<folder of *.txt scripts> -DWORK_DIR=<data and screenshots>
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/data")
file(GLOB scripts "${SCRIPT_DIR}/*.txt")
list(SORT scripts)
foreach(script IN LISTS scripts)
    get_filename_component(name "${script}" NAME_WE)
    execute_process(
        COMMAND "${PROGRAM}" --headless --verbose --script "${script}" --data-dir "${WORK_DIR}/data"
                --size 320x480
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 600)
    set(log "${output}${errors}")
    file(WRITE "${WORK_DIR}/${name}.log" "${log}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}: the program ended with ${status}; see ${WORK_DIR}/${name}.log")
    endif()
    # The play screen's first cloud save reports its outcome as "errorCode = N"; that line is
    # a report, not an error.
    string(REGEX REPLACE "errorCode = -?[0-9]+" "" scanned "${log}")
    string(REGEX MATCHALL "[^\n]*(no sprite frame|[Ee]rror|ERROR|cannot|Assert failed)[^\n]*"
           bad "${scanned}")
    if(bad)
        list(JOIN bad "\n" lines)
        message(FATAL_ERROR "${name} logged:\n${lines}")
    endif()
endforeach()
