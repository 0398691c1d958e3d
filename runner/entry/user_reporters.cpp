#include <runner/entry/user_reporters.hpp>

#include <vector>

namespace runner {
namespace {

// Function-local, so that a registration from another object's static initialiser
// finds them made.
std::vector<const ReportFormat*>& formats() {
    static std::vector<const ReportFormat*> kept;
    return kept;
}

std::vector<const ReportRecord*>& records() {
    static std::vector<const ReportRecord*> kept;
    return kept;
}

}  // namespace

void register_report_format(const ReportFormat& format) {
    formats().push_back(&format);
}

void register_report_record(const ReportRecord& record) {
    records().push_back(&record);
}

std::span<const ReportFormat* const> registered_formats() {
    return formats();
}

std::span<const ReportRecord* const> registered_records() {
    return records();
}

}  // namespace runner
