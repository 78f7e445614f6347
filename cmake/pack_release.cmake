# Writes the release zips (see release.cmake). Run with cmake -P and
# RELEASE_DIR, STAGING_DIR, VERSION, SIM_LIBRARY and SIM_README set.
# Zipped by CMake itself: nothing to install for it.
include(${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake)

# pack(<name> <file> <name in zip> ...): RELEASE_DIR/<name>.zip holding
# <name>/<name in zip> for each pair; README.txt with Windows line ends.
function(pack name)
    set(folder ${STAGING_DIR}/${name})
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs source target)
        if(target STREQUAL "README.txt")
            write_windows_text(${source} ${folder}/${target})
        else()
            configure_file(${source} ${folder}/${target} COPYONLY)
        endif()
    endwhile()
    set(zip ${RELEASE_DIR}/${name}.zip)
    file(REMOVE ${zip})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${name}
        WORKING_DIRECTORY ${STAGING_DIR} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not write ${zip}")
    endif()
    message(STATUS "Release: ${zip}")
endfunction()

# Every file, those of the package folders included.
file(GLOB_RECURSE deliverables RELATIVE ${RELEASE_DIR}/win64 ${RELEASE_DIR}/win64/*)
if(NOT deliverables)
    message(FATAL_ERROR "${RELEASE_DIR}/win64 is empty: run make windows first")
endif()
# The commands zip: dist/win64 as it is. The simulated board's: the same
# files, its own README.txt, and the simulated velkora64.dll beside the
# modules, where Windows looks first for the libraries a module imports.
set(pairs)
set(sim_pairs)
foreach(file IN LISTS deliverables)
    list(APPEND pairs ${RELEASE_DIR}/win64/${file} ${file})
    if(NOT file STREQUAL "README.txt")
        list(APPEND sim_pairs ${RELEASE_DIR}/win64/${file} ${file})
    endif()
endforeach()
pack(velkora-commands-${VERSION}-win64 ${pairs})
pack(velkora-sim-${VERSION}-win64 ${sim_pairs} ${SIM_LIBRARY} velkora64.dll ${SIM_README} README.txt)
