# Lists the cases of a runner executable and writes them as CTest tests. Run by the
# rules runner_discover_tests (RunnerDiscoverTests.cmake) makes, after the build or
# when ctest reads its tests:
#   cmake -DRUNNER_DISCOVERY_PARAMS=<file> -P RunnerDiscoverTestsScript.cmake
# The parameters file sets runner_target, runner_executable, runner_emulator,
# runner_working_directory, runner_test_prefix, runner_args_code (the extra arguments
# as CMake code), runner_properties_code (the properties as CMake code),
# runner_timeout, runner_tests_file and runner_mode (POST_BUILD or PRE_TEST).
cmake_minimum_required(VERSION 3.25)

if(NOT RUNNER_DISCOVERY_PARAMS)
    message(FATAL_ERROR "RUNNER_DISCOVERY_PARAMS is not set")
endif()
include("${RUNNER_DISCOVERY_PARAMS}")
include("${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoverTests.cmake")  # _runner_discover_bracket

# Replaces the tests file in one step, so that ctest never reads half of it (two
# ctest processes may list at once in PRE_TEST mode).
function(runner_write_tests content)
    string(RANDOM LENGTH 12 token)
    file(WRITE "${runner_tests_file}.${token}" "${content}")
    file(RENAME "${runner_tests_file}.${token}" "${runner_tests_file}")
endfunction()

if(NOT EXISTS "${runner_executable}")
    # Only when ctest reads the tests before the target is built (PRE_TEST).
    _runner_discover_bracket(name "${runner_test_prefix}${runner_target}_NOT_BUILT")
    runner_write_tests("add_test(${name} ${name})\n")
    return()
endif()
if(runner_mode STREQUAL "PRE_TEST" AND EXISTS "${runner_tests_file}"
   AND NOT "${runner_executable}" IS_NEWER_THAN "${runner_tests_file}"
   AND NOT "${RUNNER_DISCOVERY_PARAMS}" IS_NEWER_THAN "${runner_tests_file}")
    return()  # the last listing is still current
endif()

# The standard output of `<executable> --list <arguments>`.
function(runner_list out)
    execute_process(
        COMMAND ${runner_emulator} "${runner_executable}" --list ${ARGN}
        WORKING_DIRECTORY "${runner_working_directory}"
        TIMEOUT ${runner_timeout}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE error
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the cases of ${runner_target} failed: "
                            "${runner_executable} --list ${ARGN} ended with ${result}\n"
                            "standard output:\n${output}\nstandard error:\n${error}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

runner_list(listing)
runner_list(ignored_listing --ignored)
# Each listed line of an ignored case, between line feeds.
set(ignored_lines "\n${ignored_listing}\n")

set(command_code "")
foreach(part IN LISTS runner_emulator)
    _runner_discover_bracket(quoted "${part}")
    string(APPEND command_code "${quoted} ")
endforeach()
_runner_discover_bracket(quoted "${runner_executable}")
string(APPEND command_code "${quoted}")
_runner_discover_bracket(directory_code "${runner_working_directory}")

set(content "# The cases of ${runner_target}, listed by ${CMAKE_CURRENT_LIST_FILE}.\n")
# One list element per line. The characters that CMake lists treat specially are
# swapped for control characters first and swapped back in each line.
string(ASCII 1 backslash_mark)
string(ASCII 2 semicolon_mark)
string(ASCII 3 open_mark)
string(ASCII 4 close_mark)
string(REPLACE "\\" "${backslash_mark}" lines "${listing}")
string(REPLACE ";" "${semicolon_mark}" lines "${lines}")
string(REPLACE "[" "${open_mark}" lines "${lines}")
string(REPLACE "]" "${close_mark}" lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
foreach(line IN LISTS lines)
    string(REPLACE "${backslash_mark}" "\\" line "${line}")
    string(REPLACE "${semicolon_mark}" ";" line "${line}")
    string(REPLACE "${open_mark}" "[" line "${line}")
    string(REPLACE "${close_mark}" "]" line "${line}")
    if(line MATCHES "^(.*): (test|benchmark)$")
        set(case_name "${CMAKE_MATCH_1}")
    else()
        continue()
    endif()
    _runner_discover_bracket(test_name "${runner_test_prefix}${case_name}")
    _runner_discover_bracket(case_code "${case_name}")
    string(APPEND content
        "add_test(${test_name} ${command_code} --exact ${case_code}${runner_args_code})\n"
        "set_tests_properties(${test_name} PROPERTIES WORKING_DIRECTORY ${directory_code}"
        "${runner_properties_code}")
    string(FIND "${ignored_lines}" "\n${line}\n" ignored_at)
    if(NOT ignored_at EQUAL -1)
        string(APPEND content " DISABLED TRUE")
    endif()
    string(APPEND content ")\n")
endforeach()
runner_write_tests("${content}")
