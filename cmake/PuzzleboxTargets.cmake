# Every layer is one static library made of all sources under its folders, so adding a
# file never means editing a list.
function(puzzlebox_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    # Where the desktop and the web differ, each has a file of its own.
    if(EMSCRIPTEN)
        list(FILTER sources EXCLUDE REGEX "_desktop\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
    endif()
    if(NOT sources)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${stub} "// ${name} has no sources yet.\n")
        set(sources ${stub})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY PUZZLEBOX_FLOORS ${name})
    set_property(GLOBAL PROPERTY PUZZLEBOX_FLOOR_DIRS_${name} ${ARG_DIRS})
    set_property(GLOBAL PROPERTY PUZZLEBOX_FLOOR_DEPS_${name} ${ARG_DEPS})
endfunction()

# The folders a floor may include from: its own and those of every floor it links, however
# deep.
function(puzzlebox_floor_reach name out)
    get_property(dirs GLOBAL PROPERTY PUZZLEBOX_FLOOR_DIRS_${name})
    get_property(deps GLOBAL PROPERTY PUZZLEBOX_FLOOR_DEPS_${name})
    foreach(dep IN LISTS deps)
        if(TARGET ${dep})
            get_property(is_floor GLOBAL PROPERTY PUZZLEBOX_FLOOR_DIRS_${dep} SET)
            if(is_floor)
                puzzlebox_floor_reach(${dep} below)
                list(APPEND dirs ${below})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# The floors kept apart. Every floor's whole archive is linked with only the floors below it
# (floor_check_<floor>, built with everything), so a call that reaches up fails to link;
# floor_includes checks the includes too, which catches what a header alone would use. The
# test floor_check_upward builds a small file that reaches up and expects the link to fail.
function(puzzlebox_floor_checks)
    # The desktop builds check the floors; CMake knows no whole-archive link for Emscripten.
    if(EMSCRIPTEN)
        return()
    endif()
    get_property(floors GLOBAL PROPERTY PUZZLEBOX_FLOORS)
    set(stub ${PROJECT_SOURCE_DIR}/cmake/floor_check_main.cpp)
    set(table ${PROJECT_BINARY_DIR}/floors.cmake)
    set(text "")
    foreach(floor IN LISTS floors)
        add_executable(floor_check_${floor} ${stub})
        target_link_libraries(floor_check_${floor} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${floor}>")
        # Only whether it links matters: no symbols or debug sections to write.
        target_link_options(floor_check_${floor} PRIVATE -s)
        get_property(dirs GLOBAL PROPERTY PUZZLEBOX_FLOOR_DIRS_${floor})
        puzzlebox_floor_reach(${floor} reach)
        string(APPEND text "list(APPEND floors ${floor})\n"
            "set(dirs_${floor} ${dirs})\nset(reach_${floor} ${reach})\n")
    endforeach()
    file(GENERATE OUTPUT ${table} CONTENT "${text}")
endfunction()

# The tests of the floors (after enable_testing).
function(puzzlebox_floor_tests)
    set(stub ${PROJECT_SOURCE_DIR}/cmake/floor_check_main.cpp)
    set(table ${PROJECT_BINARY_DIR}/floors.cmake)
    if(TRUE)
        add_test(NAME floor_includes COMMAND ${CMAKE_COMMAND} -DTABLE=${table}
            -DSOURCE=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/floor_includes.cmake)
        add_library(floor_check_upward_lib STATIC EXCLUDE_FROM_ALL
            ${PROJECT_SOURCE_DIR}/cmake/floor_check_upward.cpp)
        target_link_libraries(floor_check_upward_lib PUBLIC puzzlebox_core)
        add_executable(floor_check_upward EXCLUDE_FROM_ALL ${stub})
        target_link_libraries(floor_check_upward PRIVATE
            "$<LINK_LIBRARY:WHOLE_ARCHIVE,floor_check_upward_lib>")
        add_test(NAME floor_check_upward COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR}
            --target floor_check_upward)
        set_tests_properties(floor_check_upward PROPERTIES
            PASS_REGULAR_EXPRESSION "undefined (reference|symbol)[^\n]*LevelNumber")
    endif()
endfunction()

# One test executable per folder under tests/.
function(puzzlebox_test_suite name dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(PUZZLEBOX_SANITIZE)
        # The suites' own code unoptimised: it halves their compile time, and the time they
        # run is spent in the libraries, which keep the build's optimisation for the fuzzers.
        target_compile_options(${name} PRIVATE -O0)
    endif()
    target_compile_definitions(${name} PRIVATE
        PUZZLEBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        PUZZLEBOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "PUZZLEBOX_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
