#include <runner/execution/panic.hpp>

namespace runner {
namespace {

SourceSite site_of(const std::source_location& where) {
    return {where.file_name(), where.line(), where.column()};
}

}  // namespace

void panic_at(std::string message, const SourceSite& where) {
    detail::InfoNode::append_context(message);
    report_failure(where, message);
    throw Panic(std::move(message));
}

void panic(std::string message, std::source_location where) {
    panic_at(std::move(message), site_of(where));
}

void assert_eq_failed(std::string_view left_debug, std::string_view right_debug,
                      std::source_location where) {
    std::string message = "assertion `left == right` failed\n  left: ";
    message.append(left_debug).append("\n right: ").append(right_debug);
    panic_at(std::move(message), site_of(where));
}

}  // namespace runner
