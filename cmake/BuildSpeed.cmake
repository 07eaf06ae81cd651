# How the trees are compiled and linked, chosen for build time: a debug tree links dozens of
# test programs against the whole engine and game, and a clean build on a small machine spends
# much of its time in the linker and in writing debug information.

# lld links a debug test program several times faster than the default linker; without it
# (package lld missing) the default linker is used.
option(PARVOLUX_USE_LLD "Link with lld when the compiler can use it" ON)
if(PARVOLUX_USE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" PARVOLUX_HAVE_LLD)
    if(PARVOLUX_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# "full" keeps everything a debugger shows; "lines" keeps the line tables only (-g1), which is
# all a sanitizer report or a backtrace needs, and makes objects and links much smaller.
set(PARVOLUX_DEBUG_INFO "full" CACHE STRING "Debug information of debug builds: full or lines")
set_property(CACHE PARVOLUX_DEBUG_INFO PROPERTY STRINGS full lines)
if(PARVOLUX_DEBUG_INFO STREQUAL "lines")
    # Comes after the configuration's -g on the command line, so it wins.
    add_compile_options($<$<CONFIG:Debug>:-g1>)
elseif(NOT PARVOLUX_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "PARVOLUX_DEBUG_INFO must be full or lines, not ${PARVOLUX_DEBUG_INFO}")
endif()

# Unity builds: the engine and the game compile as a few large files instead of one per
# source. Their sources share most headers, and every file instantiates and (in a sanitizer
# build) instruments the same inline code again, so this cuts their clean build by about half. A file whose file-local names (anonymous namespace, static) clash with
# another's is kept out with parvolux_keep_out_of_unity_build().
option(PARVOLUX_UNITY_BUILD "Compile the engine and the game as unity builds" ON)

function(parvolux_unity_build target)
    if(PARVOLUX_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

# Sources (relative to the calling folder) compiled on their own even in a unity build.
function(parvolux_keep_out_of_unity_build)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
