#include <runner/formats/format_table.hpp>

#include <array>

namespace runner {

// Each defined in its own <name>_format.cpp.
extern const ReportFormat pretty_format;
extern const ReportFormat terse_format;
extern const ReportFormat json_format;
extern const ReportFormat junit_format;

namespace {

constexpr std::array table{
    &pretty_format,
    &terse_format,
    &json_format,
    &junit_format,
};

}  // namespace

FormatTable builtin_formats() {
    return table;
}

}  // namespace runner
