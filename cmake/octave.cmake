# The six commands as GNU Octave loads them: <name>.mex modules linked
# against Octave's own interpreter libraries, the board library beside them
# (found through an rpath of $ORIGIN, so one copy serves every module of a
# process) and one help file per command. Left out when Octave's
# development files are missing.
find_program(MKOCTFILE mkoctfile)
find_program(OCTAVE_CLI octave-cli)
if(NOT MKOCTFILE OR NOT OCTAVE_CLI)
    message(STATUS "Octave not found: its modules and tests are left out")
    return()
endif()

execute_process(COMMAND ${MKOCTFILE} -p OCTLIBDIR
    OUTPUT_VARIABLE OCTAVE_LIBRARY_DIR OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND ${MKOCTFILE} -p OCTAVE_LIBS
    OUTPUT_VARIABLE OCTAVE_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
separate_arguments(OCTAVE_LIBS UNIX_COMMAND "${OCTAVE_LIBS}")

# The modules pass sizes as 64-bit values; an Octave built with 32-bit
# indexing would read only half of each.
execute_process(COMMAND ${OCTAVE_CLI} --norc --quiet --no-history
        --eval "printf('%d', sizemax() > intmax('int32'))"
    OUTPUT_VARIABLE OCTAVE_64BIT_SIZES ERROR_QUIET)
if(NOT OCTAVE_64BIT_SIZES STREQUAL "1")
    message(WARNING "Octave at ${OCTAVE_CLI} uses 32-bit sizes: its modules are left out")
    return()
endif()

set(OCTAVE_MODULE_DIR ${PROJECT_BINARY_DIR}/octave)
set(OCTAVE_COMMANDS ExciteAcquire RunSequence HaltBoard BoardState FetchSamples DriverTrace)

# add_octave_command(<name> SOURCES <files>)
function(add_octave_command name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    set(target octave_${name})
    add_library(${target} MODULE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/gateway/api_version.cpp)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${OCTAVE_MODULE_DIR}
        BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
    target_compile_definitions(${target} PRIVATE VELKORA_HOST_OCTAVE)
    target_link_directories(${target} PRIVATE ${OCTAVE_LIBRARY_DIR})
    target_link_libraries(${target} PRIVATE velkora64 ${OCTAVE_LIBS} m)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

add_octave_command(ExciteAcquire SOURCES ${EXPERIMENT_SOURCES})
add_octave_command(RunSequence SOURCES ${SEQUENCE_SOURCES})
add_octave_command(HaltBoard SOURCES commands/HaltBoard.cpp)
add_octave_command(BoardState SOURCES commands/BoardState.cpp)
add_octave_command(FetchSamples SOURCES commands/FetchSamples.cpp)
add_octave_command(DriverTrace SOURCES commands/DriverTrace.cpp)

# The board library and the help files go beside the modules.
set(octave_extras ${OCTAVE_MODULE_DIR}/libvelkora64.so)
add_custom_command(OUTPUT ${OCTAVE_MODULE_DIR}/libvelkora64.so
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velkora64> ${OCTAVE_MODULE_DIR}/libvelkora64.so
    DEPENDS velkora64)
foreach(source ${SHIPPED_MATLAB_FILES})
    get_filename_component(file_name ${source} NAME)
    add_custom_command(OUTPUT ${OCTAVE_MODULE_DIR}/${file_name}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${OCTAVE_MODULE_DIR}/${file_name}
        DEPENDS ${source})
    list(APPEND octave_extras ${OCTAVE_MODULE_DIR}/${file_name})
endforeach()
foreach(relative ${SHIPPED_MATLAB_PACKAGE_FILES})
    set(source ${PROJECT_SOURCE_DIR}/matlab/${relative})
    add_custom_command(OUTPUT ${OCTAVE_MODULE_DIR}/${relative}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${OCTAVE_MODULE_DIR}/${relative}
        DEPENDS ${source})
    list(APPEND octave_extras ${OCTAVE_MODULE_DIR}/${relative})
endforeach()
# Only what ships now stays beside the modules: see prune_folder.cmake.
set(octave_kept "")
foreach(source ${SHIPPED_MATLAB_FILES})
    get_filename_component(file_name ${source} NAME)
    list(APPEND octave_kept ${file_name})
endforeach()
list(APPEND octave_kept ${SHIPPED_MATLAB_PACKAGE_FILES})
set(octave_kept_list ${PROJECT_BINARY_DIR}/octave_shipped_files.txt)
file(WRITE ${octave_kept_list} "${octave_kept}")
add_custom_target(octave_modules ALL
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${OCTAVE_MODULE_DIR} -DKEPT_LIST=${octave_kept_list}
        -P ${PROJECT_SOURCE_DIR}/cmake/prune_folder.cmake
    DEPENDS ${octave_extras})
foreach(name ${OCTAVE_COMMANDS})
    add_dependencies(octave_modules octave_${name})
endforeach()

# One Octave process per test; each sets up its own journal.
set(OCTAVE_TEST_RUN ${OCTAVE_CLI} --norc --quiet --no-history --no-window-system)
add_test(NAME octave_commands
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_commands.m
        ${OCTAVE_MODULE_DIR} ${PROJECT_SOURCE_DIR}/tests/data)
add_test(NAME octave_run_sequence
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_run_sequence.m ${OCTAVE_MODULE_DIR})
set_tests_properties(octave_run_sequence PROPERTIES TIMEOUT 120 LABELS octave)
add_test(NAME octave_build_mex
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_build_mex.m
        ${PROJECT_SOURCE_DIR} $<TARGET_FILE_DIR:velkora64>)
set_tests_properties(octave_commands PROPERTIES TIMEOUT 120 LABELS octave)
set_tests_properties(octave_build_mex PROPERTIES TIMEOUT 600 LABELS octave)
foreach(case with-library without-library help-files-only)
    add_test(NAME octave_velkora_check_${case}
        COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_velkora_check.m
            ${PROJECT_SOURCE_DIR} ${OCTAVE_MODULE_DIR} ${case})
    set_tests_properties(octave_velkora_check_${case} PROPERTIES TIMEOUT 120 LABELS octave)
endforeach()
add_test(NAME octave_bad_calls
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_bad_calls.m ${OCTAVE_MODULE_DIR})
set_tests_properties(octave_bad_calls PROPERTIES TIMEOUT 300 LABELS octave)

# The MATLAB functions over the five commands, on the simulated board, and
# every .m file of matlab/ read as MATLAB reads it.
foreach(name velkora_measure velkora_calibration velkora_sequence velkora_inputs velkora_plot velkora_live
             receiver_cycling velkora_health velkora_lines velkora_array velkora_pictures velkora_display
             region_lines)
    add_test(NAME octave_${name}
        COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_${name}.m ${OCTAVE_MODULE_DIR})
    set_tests_properties(octave_${name} PROPERTIES TIMEOUT 300 LABELS octave)
endforeach()
# The rooms' own units (matlab/+velkora), each room's tests named after it.
foreach(room model board spectrum check)
    add_test(NAME octave_${room}
        COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_${room}.m ${OCTAVE_MODULE_DIR})
    set_tests_properties(octave_${room} PROPERTIES TIMEOUT 300 LABELS octave)
endforeach()
# The file room: files written whole or not at all, the permission cases without root's
# rights, the full disk on a tmpfs that only root can mount.
foreach(case names read-only full-disk attributes)
    set(run_case ${OCTAVE_TEST_RUN})
    if(case STREQUAL "read-only")
        set(run_case sh ${PROJECT_SOURCE_DIR}/tests/octave/run_unprivileged.sh ${OCTAVE_TEST_RUN})
    endif()
    add_test(NAME octave_file_${case}
        COMMAND ${run_case} ${PROJECT_SOURCE_DIR}/tests/octave/test_file.m
            ${OCTAVE_MODULE_DIR} ${case})
    set_tests_properties(octave_file_${case} PROPERTIES TIMEOUT 300 LABELS octave
        SKIP_RETURN_CODE 77)
endforeach()
add_test(NAME octave_matlab_files
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_matlab_files.m
        ${PROJECT_SOURCE_DIR}/matlab ${PROJECT_SOURCE_DIR}/tools)
set_tests_properties(octave_matlab_files PROPERTIES TIMEOUT 120 LABELS octave)

# A measurement processed into a spectrum and its lines; both written as
# JCAMP-DX and read back by jcampconverter, an independent reader that
# npm installs into the build tree from tests/jcamp's lock file.
add_test(NAME octave_velkora_process
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_velkora_process.m ${OCTAVE_MODULE_DIR})
set(JCAMP_READER_DIR ${PROJECT_BINARY_DIR}/jcamp)
foreach(file package.json package-lock.json read_jcamp.mjs write_jcamp.mjs)
    configure_file(${PROJECT_SOURCE_DIR}/tests/jcamp/${file} ${JCAMP_READER_DIR}/${file} COPYONLY)
endforeach()
add_test(NAME jcamp_reader_install
    COMMAND npm ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${JCAMP_READER_DIR})
add_test(NAME octave_velkora_jcamp
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_velkora_jcamp.m
        ${OCTAVE_MODULE_DIR} ${JCAMP_READER_DIR})
# velkora_read_jcamp reads files that convert-to-jcamp, installed beside
# jcampconverter, writes in every form.
add_test(NAME octave_velkora_read_jcamp
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_velkora_read_jcamp.m
        ${OCTAVE_MODULE_DIR} ${JCAMP_READER_DIR})
# velkora_read_jcamp under a few hundred seeded mutations of small files.
add_test(NAME octave_jcamp_mutations
    COMMAND ${OCTAVE_TEST_RUN} ${PROJECT_SOURCE_DIR}/tests/octave/test_jcamp_mutations.m
        ${OCTAVE_MODULE_DIR} ${PROJECT_SOURCE_DIR}/tests/data/jcamp)
set_tests_properties(octave_jcamp_mutations PROPERTIES TIMEOUT 120 LABELS octave)
set_tests_properties(jcamp_reader_install PROPERTIES FIXTURES_SETUP jcamp_reader TIMEOUT 300)
set_tests_properties(octave_velkora_jcamp octave_velkora_read_jcamp PROPERTIES
    FIXTURES_REQUIRED jcamp_reader)
set_tests_properties(octave_velkora_process octave_velkora_jcamp octave_velkora_read_jcamp
    PROPERTIES TIMEOUT 300 LABELS octave)
