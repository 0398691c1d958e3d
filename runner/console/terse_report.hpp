// The compact console report: one character per passing or ignored case.
#pragma once

#include <cstddef>
#include <cstdint>

#include <runner/console/console_output.hpp>
#include <runner/core/report_formatter.hpp>

namespace runner {

class TerseReport final : public ReportFormatter {
  public:
    TerseReport(ConsoleOutput out, std::size_t name_width, bool multithreaded);

    RUNNER_REPORT_FORMATTER_OPERATIONS;

  private:
    IoStatus write_short_result(std::string_view text, Color color);
    // "{name} --- {word}{note}" on a line of its own, the word coloured.
    IoStatus write_named_line(const TestDescriptor& desc, std::string_view word, Color color,
                              std::string_view note);
    IoStatus write_progress();

    ConsoleOutput out_;
    std::size_t name_width_;
    bool multithreaded_;
    std::uint64_t results_written_ = 0;
    std::uint64_t row_length_ = 0;
    std::uint64_t run_total_ = 0;
};

}  // namespace runner
