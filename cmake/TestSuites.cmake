cmake_policy(VERSION 3.25)

# Included by CTest (not by CMake's configure step) through the include file that
# parvolux_add_test() writes for each test program: lists the program's cases and writes the
# CTest tests that run them, one test per suite. A process per case would start a program,
# and under a sanitizer map its shadow memory, well over a thousand times per run; a suite's
# cases share one process instead, and a failing case still names itself in the test's output
# ("[  FAILED  ] Suite.Case").
# A suite named in ALONE keeps one test (and one process) per case: its cases need a program
# of their own each.

# Set by the include file: program, executable, working_directory, tests_file, labels,
# environment, alone and costs (lists). Writes to tests_file the add_test() and
# set_tests_properties() calls of the program's suites.
function(parvolux_write_suite_tests)
    set(ARG_PROGRAM "${program}")
    set(ARG_EXECUTABLE "${executable}")
    set(ARG_WORKING_DIRECTORY "${working_directory}")
    set(ARG_TESTS_FILE "${tests_file}")
    set(ARG_ALONE "${alone}")
    set(ARG_COSTS "${costs}")
    execute_process(
        COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
        TIMEOUT 60
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE listing_errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARG_PROGRAM}: listing its cases failed (${result}):\n${listing}${listing_errors}")
    endif()

    # The listing: a suite line ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), then its
    # cases indented by two spaces ("Case/1  # GetParam() = ...").
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^  ([^ #]+)")
            if(suite STREQUAL "")
                continue()
            endif()
            set(case "${CMAKE_MATCH_1}")
            if(case MATCHES "^DISABLED_")
                continue()
            endif()
            list(APPEND "cases_${suite}" "${case}")
        elseif(line MATCHES "^([^ #]+)\\.( |$)")
            set(suite "${CMAKE_MATCH_1}")
            if(suite MATCHES "^DISABLED_|/DISABLED_")
                set(suite "")
            else()
                list(APPEND suites "${suite}")
            endif()
        endif()
    endforeach()

    set(costs "${ARG_COSTS}")
    set(named_cases "")
    while(costs)
        list(POP_FRONT costs case seconds)
        set("cost_${case}" "${seconds}")
        list(APPEND named_cases "${case}")
    endwhile()

    set(script "")
    set(written "")
    foreach(suite IN LISTS suites)
        set(cases "${cases_${suite}}")
        if(NOT cases)
            continue()
        endif()
        if(suite IN_LIST ARG_ALONE)
            foreach(case IN LISTS cases)
                set(full "${suite}.${case}")
                set(cost 0)
                if(DEFINED "cost_${full}")
                    set(cost "${cost_${full}}")
                endif()
                string(APPEND script "add_test([==[${full}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${full}]==])\n")
                string(APPEND script "set_tests_properties([==[${full}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==] LABELS [==[${labels}]==] ENVIRONMENT [==[${environment}]==] TIMEOUT 300 COST ${cost})\n")
                list(APPEND written "${full}")
            endforeach()
        else()
            # Each case keeps the five minutes it had in a process of its own, up to twenty
            # for the suite; CTest starts the suites named costly first.
            list(LENGTH cases count)
            math(EXPR timeout "${count} * 300")
            if(timeout GREATER 1200)
                set(timeout 1200)
            endif()
            set(cost 0)
            foreach(case IN LISTS cases)
                if(DEFINED "cost_${suite}.${case}")
                    math(EXPR cost "${cost} + ${cost_${suite}.${case}}")
                endif()
                list(APPEND written "${suite}.${case}")
            endforeach()
            set(name "${ARG_PROGRAM}:${suite}")
            string(APPEND script "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
            string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==] LABELS [==[${labels}]==] ENVIRONMENT [==[${environment}]==] TIMEOUT ${timeout} COST ${cost})\n")
        endif()
    endforeach()

    foreach(case IN LISTS named_cases)
        if(NOT case IN_LIST written)
            message(WARNING "${ARG_PROGRAM}: COSTS names ${case}, which is not one of its cases")
        endif()
    endforeach()
    foreach(suite IN LISTS ARG_ALONE)
        if(NOT suite IN_LIST suites)
            message(WARNING "${ARG_PROGRAM}: ALONE names ${suite}, which is not one of its suites")
        endif()
    endforeach()
    file(WRITE "${ARG_TESTS_FILE}" "${script}")
endfunction()

parvolux_write_suite_tests()
