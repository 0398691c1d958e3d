#include <runner/entry/user_reporters.hpp>

#include <vector>

namespace runner {
namespace {

// Function-local, so that a registration from another object's static initialiser
// finds them made.
std::vector<const ReporterFormat*>& formats() {
    static std::vector<const ReporterFormat*> kept;
    return kept;
}

std::vector<const ReporterRecord*>& records() {
    static std::vector<const ReporterRecord*> kept;
    return kept;
}

}  // namespace

void register_report_format(const ReporterFormat& format) {
    formats().push_back(&format);
}

void register_report_record(const ReporterRecord& record) {
    records().push_back(&record);
}

std::span<const ReporterFormat* const> registered_formats() {
    return formats();
}

std::span<const ReporterRecord* const> registered_records() {
    return records();
}

}  // namespace runner
