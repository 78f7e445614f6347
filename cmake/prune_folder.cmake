# cmake -DFOLDER=<folder> -DKEPT_LIST=<file> -P prune_folder.cmake
# Takes away every .m file below FOLDER that KEPT_LIST (a CMake list of
# paths relative to FOLDER) does not name, then the folders left empty.
# A toolbox file renamed or moved since the last build would otherwise
# linger beside the modules, where Octave still finds it and `make octave`
# ships it.
cmake_minimum_required(VERSION 3.13)
file(READ ${KEPT_LIST} kept)
file(GLOB_RECURSE present RELATIVE ${FOLDER} ${FOLDER}/*.m)
foreach(file ${present})
    if(NOT file IN_LIST kept)
        file(REMOVE ${FOLDER}/${file})
    endif()
endforeach()
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${FOLDER}/*)
list(SORT folders)
list(REVERSE folders)
foreach(folder ${folders})
    if(IS_DIRECTORY ${folder})
        file(GLOB children ${folder}/*)
        if(NOT children)
            file(REMOVE_RECURSE ${folder})
        endif()
    endif()
endforeach()
