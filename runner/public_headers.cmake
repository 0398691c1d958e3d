# The runner's installed headers: the public header, runner/runner.hpp, and every
# runner header it includes, directly or through another. The rest are internal:
# the build tree's targets see them all, an installed package holds only these.
# tools/check-public-headers.py fails when this list is not exactly that closure.
set(RUNNER_PUBLIC_HEADERS
    runner/runner.hpp
    runner/base/debug_text.hpp
    runner/base/failure_record.hpp
    runner/base/io_error.hpp
    runner/base/output_sink.hpp
    runner/base/panic_exception.hpp
    runner/base/settings.hpp
    runner/base/type_name.hpp
    runner/base/value_text.hpp
    runner/core/case_forms.hpp
    runner/core/case_registry.hpp
    runner/core/completed_test.hpp
    runner/core/isolation.hpp
    runner/core/report_settings.hpp
    runner/core/reporter.hpp
    runner/core/test_types.hpp
    runner/entry/run_main.hpp
    runner/entry/user_reporters.hpp
    runner/execution/assertions.hpp
    runner/execution/failure_report.hpp
    runner/execution/panic.hpp
)
