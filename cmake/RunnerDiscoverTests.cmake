# runner_discover_tests: each case of a runner executable as a CTest test.
#
#   runner_discover_tests(TARGET <target>
#                         [TEST_PREFIX <prefix>]
#                         [WORKING_DIRECTORY <dir>]
#                         [EXTRA_ARGS <arg>...]
#                         [PROPERTIES <name> <value>...]
#                         [DISCOVERY_MODE POST_BUILD|PRE_TEST]
#                         [DISCOVERY_TIMEOUT <seconds>])
#
# The executable lists its cases: `<exe> --list` gives one line "<name>: test" or
# "<name>: benchmark" per case and `<exe> --list --ignored` the ignored ones. Each
# case <name> becomes the test <prefix><name>, which runs
# `<exe> --exact <name> <extra args>` in <dir> (default: the current binary
# directory); an ignored case's test gets the property DISABLED. The PROPERTIES go to
# every test. Names keep their spaces and semicolons. Each test runs with the test
# engine's variables TEST_TOTAL_SHARDS, TEST_SHARD_INDEX, TEST_SHARD_STATUS_FILE,
# XML_OUTPUT_FILE and TEST_PREMATURE_EXIT_FILE unset (ENVIRONMENT_MODIFICATION; one
# given in PROPERTIES is applied after that).
#
# DISCOVERY_MODE POST_BUILD (the default) lists the cases each time the target is
# linked, as a step of its build (a listing that fails fails the build). PRE_TEST
# lists them when ctest reads its tests, if the executable is newer than the last
# listing; use it when the build must not run the executable.
# The listing runs in <dir> with the target's CROSSCOMPILING_EMULATOR, if any, and
# must end within DISCOVERY_TIMEOUT seconds (default 60). EXTRA_ARGS and PROPERTIES
# may hold generator expressions. Call it in the directory that defines the target,
# with testing enabled (include(CTest) or enable_testing() before).

include_guard(GLOBAL)

# Cached, so that the function finds its script from whichever project calls it.
set(_RUNNER_DISCOVER_TESTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoverTestsScript.cmake"
    CACHE INTERNAL "The script that runner_discover_tests runs")

# The CMake bracket argument whose content is value, byte for byte.
function(_runner_discover_bracket out value)
    # The closing bracket must first appear at the end: not in value, nor made by a
    # "]" that ends value.
    set(eq "")
    set(probe "${value}]")
    while(probe MATCHES "]${eq}]")
        string(APPEND eq "=")
    endwhile()
    # A newline right after the opening bracket is dropped: give one to drop.
    if(value MATCHES "^\n")
        set(value "\n${value}")
    endif()
    set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

# Appends "set(runner_<name> <value>)" to the variable params_var.
function(_runner_discover_param params_var name value)
    _runner_discover_bracket(quoted "${value}")
    set(${params_var} "${${params_var}}set(runner_${name} ${quoted})\n" PARENT_SCOPE)
endfunction()

function(runner_discover_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg ""
        "TARGET;TEST_PREFIX;WORKING_DIRECTORY;DISCOVERY_MODE;DISCOVERY_TIMEOUT"
        "EXTRA_ARGS;PROPERTIES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "runner_discover_tests: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_TARGET)
        message(FATAL_ERROR "runner_discover_tests: TARGET is required")
    endif()
    if(NOT TARGET ${arg_TARGET})
        message(FATAL_ERROR "runner_discover_tests: ${arg_TARGET} is not a target")
    endif()
    if(NOT arg_WORKING_DIRECTORY)
        set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    elseif(NOT arg_WORKING_DIRECTORY MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH arg_WORKING_DIRECTORY BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    if(NOT arg_DISCOVERY_MODE)
        set(arg_DISCOVERY_MODE POST_BUILD)
    endif()
    if(NOT arg_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
        message(FATAL_ERROR "runner_discover_tests: DISCOVERY_MODE must be POST_BUILD or PRE_TEST")
    endif()
    if(NOT arg_DISCOVERY_TIMEOUT)
        set(arg_DISCOVERY_TIMEOUT 60)
    endif()
    list(LENGTH arg_PROPERTIES property_count)
    math(EXPR odd "${property_count} % 2")
    if(odd)
        message(FATAL_ERROR "runner_discover_tests: PROPERTIES takes names and values in pairs")
    endif()

    # The extra arguments and the properties, each a bracket argument, as code for
    # the generated add_test and set_tests_properties calls.
    set(args_code "")
    foreach(extra IN LISTS arg_EXTRA_ARGS)
        _runner_discover_bracket(quoted "${extra}")
        string(APPEND args_code " ${quoted}")
    endforeach()
    # A test engine that runs ctest sets its variables for ctest, not for these tests:
    # each runs one case, which only shard 0 would hold, so in any other shard it would
    # run nothing and pass; each would write the engine's JUnit file over the last
    # one's, and remove the exit marker that a case before it left behind. They are
    # unset before the caller's own ENVIRONMENT_MODIFICATION, which may set them again.
    set(unset_engine "TEST_TOTAL_SHARDS=unset:;TEST_SHARD_INDEX=unset:;TEST_SHARD_STATUS_FILE=unset:")
    string(APPEND unset_engine ";XML_OUTPUT_FILE=unset:;TEST_PREMATURE_EXIT_FILE=unset:")
    set(modification_given FALSE)
    set(properties_code "")
    set(is_name TRUE)
    foreach(item IN LISTS arg_PROPERTIES)
        if(is_name)
            string(APPEND properties_code " ${item}")
            set(name "${item}")
            set(is_name FALSE)
        else()
            if(name STREQUAL "ENVIRONMENT_MODIFICATION")
                set(item "${unset_engine};${item}")
                set(modification_given TRUE)
            endif()
            _runner_discover_bracket(quoted "${item}")
            string(APPEND properties_code " ${quoted}")
            set(is_name TRUE)
        endif()
    endforeach()
    if(NOT modification_given)
        _runner_discover_bracket(quoted "${unset_engine}")
        string(APPEND properties_code " ENVIRONMENT_MODIFICATION ${quoted}")
    endif()

    # Files of this call: several calls may discover the same target.
    get_property(count TARGET ${arg_TARGET} PROPERTY RUNNER_DISCOVERY_CALLS)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_property(TARGET ${arg_TARGET} PROPERTY RUNNER_DISCOVERY_CALLS ${count})
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_runner_tests_${count}")
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
        set(config_suffix "_$<CONFIG>")
        set(ctest_config_suffix "_\${CTEST_CONFIGURATION_TYPE}")
    else()
        set(config_suffix "")
        set(ctest_config_suffix "")
    endif()
    set(params_file "${base}_params${config_suffix}.cmake")
    set(tests_file "${base}${config_suffix}.cmake")
    set(include_file "${base}_include.cmake")

    # What the script needs, one variable each.
    get_property(emulator TARGET ${arg_TARGET} PROPERTY CROSSCOMPILING_EMULATOR)
    set(params "# Written by runner_discover_tests for ${arg_TARGET}, for its script.\n")
    _runner_discover_param(params target "${arg_TARGET}")
    _runner_discover_param(params executable "$<TARGET_FILE:${arg_TARGET}>")
    _runner_discover_param(params emulator "${emulator}")
    _runner_discover_param(params working_directory "${arg_WORKING_DIRECTORY}")
    _runner_discover_param(params test_prefix "${arg_TEST_PREFIX}")
    _runner_discover_param(params args_code "${args_code}")
    _runner_discover_param(params properties_code "${properties_code}")
    _runner_discover_param(params timeout "${arg_DISCOVERY_TIMEOUT}")
    _runner_discover_param(params tests_file "${tests_file}")
    _runner_discover_param(params mode "${arg_DISCOVERY_MODE}")
    file(GENERATE OUTPUT "${params_file}" CONTENT "${params}")

    # Read by ctest: the tests of the last listing.
    _runner_discover_bracket(q_base "${base}")
    set(include_code "\
string(CONCAT runner_discovery_tests ${q_base} \"${ctest_config_suffix}.cmake\")
")
    if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
        add_custom_command(TARGET ${arg_TARGET} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" "-DRUNNER_DISCOVERY_PARAMS=${params_file}"
                    -P "${_RUNNER_DISCOVER_TESTS_SCRIPT}"
            BYPRODUCTS "${tests_file}"
            COMMENT "Listing the cases of ${arg_TARGET} for CTest"
            VERBATIM)
        _runner_discover_bracket(q_not_built "${arg_TEST_PREFIX}${arg_TARGET}_NOT_BUILT")
        string(APPEND include_code "\
if(EXISTS \"\${runner_discovery_tests}\")
    include(\"\${runner_discovery_tests}\")
else()
    add_test(${q_not_built} ${q_not_built})
endif()
")
    else()
        _runner_discover_bracket(q_cmake "${CMAKE_COMMAND}")
        _runner_discover_bracket(q_script "${_RUNNER_DISCOVER_TESTS_SCRIPT}")
        _runner_discover_bracket(q_failed "${arg_TEST_PREFIX}${arg_TARGET}_DISCOVERY_FAILED")
        string(APPEND include_code "\
string(CONCAT runner_discovery_params ${q_base} \"_params${ctest_config_suffix}.cmake\")
execute_process(COMMAND ${q_cmake} \"-DRUNNER_DISCOVERY_PARAMS=\${runner_discovery_params}\"
                        -P ${q_script}
                RESULT_VARIABLE runner_discovery_result)
if(runner_discovery_result EQUAL 0 AND EXISTS \"\${runner_discovery_tests}\")
    include(\"\${runner_discovery_tests}\")
else()
    add_test(${q_failed} ${q_failed})
endif()
")
    endif()
    file(WRITE "${include_file}" "${include_code}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
