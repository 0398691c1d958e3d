// All that a test file needs: case declarations (RUNNER_TEST and its ignored and
// must-abort forms, RUNNER_CASE), the fixture, parameterised and typed forms
// (RUNNER_TEST_F, RUNNER_TEST_P, RUNNER_TEST_T), the assertions, the settings prefix
// (RUNNER_SETTINGS_PREFIX), and for a program with a table of its own
// runner::make_case, runner::run_static_table and runner::RunnerConfig. A test
// program links runner::main, or runner::runner with a main of its own. A file that
// adds a report format or a record includes <runner/entry/user_reporters.hpp> too.
//
// These two headers and what they include are the installed interface; every other
// header of the runner is internal (tools/check-public-headers.py keeps them apart).
#pragma once

#include <runner/core/case_forms.hpp>
#include <runner/core/case_registry.hpp>
#include <runner/entry/run_main.hpp>
#include <runner/execution/assertions.hpp>
