# Reads the tests of this directory back from ctest (--show-only=json-v1) and checks
# what runner_discover_tests registered for discovery_client, in both modes: one test
# per case, named <prefix><case>, running `<executable> --exact <case> <extra args>`
# in the working directory, with the given properties, the ignored case disabled;
# then runs them with a test engine's sharding variables set.
#   cmake -DCTEST_COMMAND=<ctest> -DTEST_DIR=<this build directory>
#         -DEXECUTABLE=<discovery_client> -DPROJECT_ROOT=<project root> -P check_discovery.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CTEST_COMMAND}" --test-dir "${TEST_DIR}" --show-only=json-v1
                OUTPUT_VARIABLE json ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest --show-only failed (${result}): ${error}")
endif()
string(JSON test_count LENGTH "${json}" tests)
math(EXPR last_test "${test_count} - 1")

# A JSON string holding text.
function(json_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The index of the test named name, or -1.
function(find_test out name)
    set(${out} -1 PARENT_SCOPE)
    foreach(i RANGE ${last_test})
        string(JSON test_name GET "${json}" tests ${i} name)
        if(test_name STREQUAL name)
            set(${out} ${i} PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# A test's property as ctest gives it (an array as JSON text), or NOTFOUND.
function(test_property out index property)
    set(${out} NOTFOUND PARENT_SCOPE)
    string(JSON count LENGTH "${json}" tests ${index} properties)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON name GET "${json}" tests ${index} properties ${i} name)
        if(name STREQUAL property)
            string(JSON value GET "${json}" tests ${index} properties ${i} value)
            set(${out} "${value}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# How many tests have names that start with prefix.
function(count_tests out prefix)
    set(count 0)
    foreach(i RANGE ${last_test})
        string(JSON test_name GET "${json}" tests ${i} name)
        string(FIND "${test_name}" "${prefix}" at)
        if(at EQUAL 0)
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set(${out} ${count} PARENT_SCOPE)
endfunction()

# One discovered test. extra_json: the extra arguments as JSON array elements, each
# after a comma; property_json: the expected value of property as JSON.
function(check_test prefix case disabled extra_json working_directory property
                    property_json)
    set(name "${prefix}${case}")
    find_test(index "${name}")
    if(index EQUAL -1)
        message(SEND_ERROR "no test named '${name}'")
        return()
    endif()
    json_string(executable_json "${EXECUTABLE}")
    json_string(case_json "${case}")
    string(JSON command GET "${json}" tests ${index} command)
    string(JSON same EQUAL "${command}" "[${executable_json},\"--exact\",${case_json}${extra_json}]")
    if(NOT same)
        message(SEND_ERROR "'${name}' runs ${command}")
    endif()
    test_property(directory ${index} WORKING_DIRECTORY)
    if(NOT directory STREQUAL working_directory)
        message(SEND_ERROR "'${name}' runs in ${directory}, not ${working_directory}")
    endif()
    test_property(is_disabled ${index} DISABLED)
    if(disabled AND NOT is_disabled)
        message(SEND_ERROR "'${name}' is not disabled")
    elseif(NOT disabled AND NOT is_disabled STREQUAL "NOTFOUND")
        message(SEND_ERROR "'${name}' has DISABLED ${is_disabled}")
    endif()
    test_property(value ${index} ${property})
    if(value STREQUAL "NOTFOUND")
        message(SEND_ERROR "'${name}' has no ${property}")
    else()
        string(JSON same EQUAL "${value}" "${property_json}")
        if(NOT same)
            message(SEND_ERROR "'${name}' has ${property} ${value}, not ${property_json}")
        endif()
    endif()
endfunction()

# runner_discover_tests(... TEST_PREFIX "discovery/" EXTRA_ARGS --test-threads 1
#                       PROPERTIES LABELS "runner;discovery" ...)
set(extra ",\"--test-threads\",\"1\"")
set(labels "[\"discovery\",\"runner\"]")
check_test("discovery/" "passes" FALSE "${extra}" "${TEST_DIR}" LABELS "${labels}")
check_test("discovery/" "ignored_case" TRUE "${extra}" "${TEST_DIR}" LABELS "${labels}")
check_test("discovery/" "name with space" FALSE "${extra}" "${TEST_DIR}" LABELS "${labels}")
check_test("discovery/" "name;with;semicolons" FALSE "${extra}" "${TEST_DIR}" LABELS "${labels}")
count_tests(count "discovery/")
if(NOT count EQUAL 4)
    message(SEND_ERROR "${count} tests named discovery/..., not 4")
endif()

# runner_discover_tests(... TEST_PREFIX "discovery_pre_test/" WORKING_DIRECTORY <project root>
#                       DISCOVERY_MODE PRE_TEST
#                       PROPERTIES ENVIRONMENT "DISCOVERY_A=1;DISCOVERY_B=two words")
set(prefix "discovery_pre_test/")
set(environment "[\"DISCOVERY_A=1\",\"DISCOVERY_B=two words\"]")
check_test(${prefix} "passes" FALSE "" "${PROJECT_ROOT}" ENVIRONMENT "${environment}")
check_test(${prefix} "ignored_case" TRUE "" "${PROJECT_ROOT}" ENVIRONMENT "${environment}")
check_test(${prefix} "name with space" FALSE "" "${PROJECT_ROOT}" ENVIRONMENT "${environment}")
check_test(${prefix} "name;with;semicolons" FALSE "" "${PROJECT_ROOT}" ENVIRONMENT "${environment}")
count_tests(count "discovery_pre_test/")
if(NOT count EQUAL 4)
    message(SEND_ERROR "${count} tests named discovery_pre_test/..., not 4")
endif()

# The test engine's variables are unset for every discovered test, before the
# caller's own modifications.
function(check_modification name modification_json)
    find_test(index "${name}")
    test_property(modification ${index} ENVIRONMENT_MODIFICATION)
    string(JSON same ERROR_VARIABLE not_json EQUAL "${modification}" "${modification_json}")
    if(NOT same)
        message(SEND_ERROR "'${name}' has ENVIRONMENT_MODIFICATION ${modification}, "
                           "not ${modification_json}")
    endif()
endfunction()
set(unset_json "\"TEST_TOTAL_SHARDS=unset:\",\"TEST_SHARD_INDEX=unset:\",\"TEST_SHARD_STATUS_FILE=unset:\"")
string(APPEND unset_json ",\"XML_OUTPUT_FILE=unset:\",\"TEST_PREMATURE_EXIT_FILE=unset:\"")
check_modification("discovery/passes" "[${unset_json}]")
check_modification("discovery_pre_test/passes" "[${unset_json},\"DISCOVERY_C=set:3\"]")

# A test engine that runs ctest as one shard of many sets its variables for ctest;
# each discovered test must still run its case, and touch none of the engine's files.
set(status_file "${TEST_DIR}/shard_status_probe")
set(xml_file "${TEST_DIR}/engine_report_probe.xml")
set(exit_file "${TEST_DIR}/engine_exit_probe")
file(REMOVE "${status_file}" "${xml_file}")
# The marker of a program that ends early: a discovered test must leave it be.
file(WRITE "${exit_file}" "")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TEST_TOTAL_SHARDS=2 TEST_SHARD_INDEX=1
            "TEST_SHARD_STATUS_FILE=${status_file}" "XML_OUTPUT_FILE=${xml_file}"
            "TEST_PREMATURE_EXIT_FILE=${exit_file}"
            "${CTEST_COMMAND}" --test-dir "${TEST_DIR}" -R "^discovery(_pre_test)?/" -V
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(SEND_ERROR "ctest with sharding variables set failed (${result}):\n${output}${error}")
endif()
# Three enabled cases under each prefix, each a run of that one case. The summary's
# semicolons would split the matches into list elements: commas instead.
string(REPLACE ";" "," summaries "${output}")
string(REGEX MATCHALL "test result: ok\\. 1 passed, 0 failed, 0 ignored, 0 measured, [0-9]+ filtered out"
       ran "${summaries}")
list(LENGTH ran ran_count)
if(NOT ran_count EQUAL 6)
    message(SEND_ERROR "${ran_count} of 6 discovered tests ran their case with sharding "
                       "variables set:\n${output}")
endif()
foreach(engine_file IN ITEMS "${status_file}" "${xml_file}")
    if(EXISTS "${engine_file}")
        message(SEND_ERROR "a discovered test wrote the engine's file ${engine_file}")
    endif()
endforeach()
if(NOT EXISTS "${exit_file}")
    message(SEND_ERROR "a discovered test removed the engine's exit marker")
endif()
file(REMOVE "${exit_file}")
