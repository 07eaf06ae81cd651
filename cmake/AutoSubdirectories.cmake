# Adds every direct subfolder of DIR that has its own CMakeLists.txt, in name order, so that
# a new area (a test folder, a tool) needs no edit of a shared list.
function(parvolux_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${dir}/${child}" AND EXISTS "${dir}/${child}/CMakeLists.txt")
            add_subdirectory("${dir}/${child}")
        endif()
    endforeach()
endfunction()
