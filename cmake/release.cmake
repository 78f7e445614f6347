# "make release": two zips in dist/, each one file to hand over, each
# unpacking into a folder of its own name:
#   velkora-commands-<version>-win64.zip  what dist/win64 holds ("make windows")
#   velkora-sim-<version>-win64.zip       the same files with the simulated
#                                         velkora64.dll beside the modules, and
#                                         a README.txt of its own
set(RELEASE_DIR ${PROJECT_SOURCE_DIR}/dist)
add_custom_target(release
    COMMAND ${CMAKE_COMMAND}
        -D RELEASE_DIR=${RELEASE_DIR}
        -D STAGING_DIR=${PROJECT_BINARY_DIR}/release
        -D VERSION=${PROJECT_VERSION}
        -D SIM_LIBRARY=$<TARGET_FILE:velkora64>
        -D SIM_README=${PROJECT_SOURCE_DIR}/release/README-sim.txt
        -P ${PROJECT_SOURCE_DIR}/cmake/pack_release.cmake
    VERBATIM)
add_dependencies(release velkora64)
