/*
 * Carries out what the assertion macros hand over once a check has failed, along with Approx
 * matching. Each *_failed function builds the report text and a FailureRecord that holds the
 * checked pieces separately, and then calls assertion_failed. That function hands a fatal failure
 * to fail_at and records a non-fatal one for the current case. The thread's RUNNER_INFO stack
 * lives here too, as do the splitting of macro arguments into the expression and its message and
 * the description of whatever an expression under test threw.
 */
#include <runner/execution/assertions.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <typeinfo>
#include <vector>

#include <runner/base/case_failures.hpp>
#include <runner/base/exception_types.hpp>
#include <runner/execution/abort_payload.hpp>

namespace runner {

// Example with the default rel of 1e-6: value 100 and other 100.00005 differ by 5e-5, which is
// within 1e-6 * 100.00005, about 1e-4, so they match.
bool Approx::matches(double other) const {
    if (other == value_)  // equal infinities included
        return true;
    // With a NaN or an infinity the difference would be NaN or infinite, so these cases are
    // settled before it is computed.
    if (std::isnan(other) || std::isnan(value_) || std::isinf(other) || std::isinf(value_))
        return false;
    const double difference = std::fabs(other - value_);
    return difference <= abs_ || difference <= rel_ * std::max(std::fabs(other), std::fabs(value_));
}

std::string Approx::text() const {
    std::string out = "approx(";
    value_text_detail::append_float(out, value_);
    if (rel_ != default_rel || abs_ != 0) {
        out.append(", rel ");
        value_text_detail::append_float(out, rel_);
        out.append(", abs ");
        value_text_detail::append_float(out, abs_);
    }
    out.push_back(')');
    return out;
}

namespace detail {
namespace {

// Head of this thread's stack of InfoNodes. Each constructor pushes its node and each destructor
// pops it, so the stack stays right only while nodes are destroyed in reverse order of
// construction, as scoped objects are.
thread_local const InfoNode* innermost_info = nullptr;

SourceSite site_of(const std::source_location& where) {
    return {where.file_name(), where.line(), where.column()};
}

void append_message(std::string& out, const std::string& message) {
    if (!message.empty())
        out.append(": ").append(message);
}

const char* operator_text(Compare op) {
    switch (op) {
        case Compare::eq:
            return "==";
        case Compare::ne:
            return "!=";
        case Compare::lt:
            return "<";
        case Compare::le:
            return "<=";
        case Compare::gt:
            return ">";
        case Compare::ge:
            return ">=";
    }
    return "?";
}

}  // namespace

InfoNode::InfoNode() : outer_(innermost_info) {
    innermost_info = this;
}

InfoNode::~InfoNode() {
    innermost_info = outer_;
}

// The chain runs from innermost to outermost, so it is collected first and then walked in reverse.
// text() is called only here, so parts are formatted only when a failure shows them.
std::vector<std::string> InfoNode::append_context(std::string& message) {
    std::vector<const InfoNode*> nodes;
    for (const InfoNode* node = innermost_info; node != nullptr; node = node->outer_)
        nodes.push_back(node);
    std::vector<std::string> lines;
    lines.reserve(nodes.size());
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        lines.push_back((*node)->text());
        message.append("\n  info: ").append(lines.back());
    }
    return lines;
}

// The same record is marked require on the fatal path, which goes to fail_at. On the non-fatal
// path it is marked check, and report_listed returns the message that the case keeps.
void assertion_failed(Severity severity, FailureRecord record, std::string message,
                      const std::source_location& where) {
    if (severity == Severity::fatal) {
        record.kind = FailureRecord::Kind::require;
        fail_at(std::move(record), std::move(message), site_of(where));
    }
    record.kind = FailureRecord::Kind::check;
    message = report_listed(std::move(record), std::move(message), site_of(where));
    CaseFailures* failures = case_failures_for_recording();
    if (failures == nullptr)
        // No case to fail at its end: the failure must not pass unnoticed.
        throw Panic(std::move(message));
    failures->record(message);
}

// Example: for the format "row {} of {}" it appends "row ", leaves " of {}" in format and returns
// true.
bool next_placeholder(std::string& out, std::string_view& format) {
    const std::size_t at = format.find("{}");
    if (at == std::string_view::npos) {
        out.append(format);
        format = {};
        return false;
    }
    out.append(format.substr(0, at));
    format.remove_prefix(at + 2);
    return true;
}

// Example: for the arguments `a == b, "x {}", id` and parts 2, the commas outside quotes fall
// after `b` and after the string. The second comma from the end is the first of these, so the
// result is "a == b". When there are fewer commas than parts, the whole text is returned.
std::string_view expression_text(std::string_view arguments, std::size_t parts) {
    if (parts == 0)
        return arguments;
    std::vector<std::size_t> commas;
    int depth = 0;
    char quote = 0;
    char previous = ' ';
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        if (quote != 0) {
            // A backslash skips the escaped character, so an escaped quote does not end the
            // literal.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || (c == '\'' && !std::isalnum(static_cast<unsigned char>(previous))))
            quote = c;  // a quote after a digit separates digits (1'000)
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 0)
            commas.push_back(i);
        // Spaces are not recorded as the previous character, so a quote after a space is still
        // tested against the last real character.
        if (c != ' ')
            previous = c;
    }
    if (commas.size() < parts)
        return arguments;
    // With n commas, the last `parts` arguments begin after comma n - parts.
    std::string_view expression = arguments.substr(0, commas[commas.size() - parts]);
    while (!expression.empty() && expression.back() == ' ')
        expression.remove_suffix(1);
    return expression;
}

int compare_c_texts(CText left, CText right) {
    // Gives -1 when only the left is null, 1 when only the right is null, and 0 when both are
    // null.
    if (left.data == nullptr || right.data == nullptr)
        return (left.data != nullptr) - (right.data != nullptr);
    return std::string_view(left.data, left.size).compare(std::string_view(right.data, right.size));
}

void binary_failed(Severity severity, Compare op, std::string_view expression, std::string message,
                   std::string left, std::string right, const std::source_location& where) {
    std::string text;
    // An empty expression comes from the _EQ-style macros, which name no expression. A decomposed
    // REQUIRE passes its own text instead.
    if (expression.empty())
        text.append("assertion `left ").append(operator_text(op)).append(" right` failed");
    else
        text.append("assertion failed: ").append(expression);
    append_message(text, message);
    text.append("\n  left: ").append(left).append("\n right: ").append(right);
    FailureRecord record;
    record.expression = expression;
    record.left = std::move(left);
    record.right = std::move(right);
    record.message = std::move(message);
    assertion_failed(severity, std::move(record), std::move(text), where);
}

void condition_failed(Severity severity, std::string_view expression, std::string message,
                      const std::source_location& where) {
    std::string text = "assertion failed: ";
    text.append(expression);
    append_message(text, message);
    FailureRecord record;
    record.expression = expression;
    record.message = std::move(message);
    assertion_failed(severity, std::move(record), std::move(text), where);
}

void near_failed(Severity severity, std::string message, std::string left, std::string right,
                 std::string tolerance, std::string difference, const std::source_location& where) {
    // The labels are padded to the width of "difference" so that the values line up.
    std::string text = "assertion `|left - right| <= tolerance` failed";
    append_message(text, message);
    text.append("\n      left: ").append(left);
    text.append("\n     right: ").append(right);
    text.append("\n tolerance: ").append(tolerance);
    text.append("\ndifference: ").append(difference);
    FailureRecord record;
    record.left = std::move(left);
    record.right = std::move(right);
    record.tolerance = std::move(tolerance);
    record.difference = std::move(difference);
    record.message = std::move(message);
    assertion_failed(severity, std::move(record), std::move(text), where);
}

std::string describe_current_exception() {
    // The runner's own exceptions are caught before std::exception and rethrown, so a failed
    // check, a skip or a thread's cancellation inside an expression under test is not taken as
    // that expression's throw.
    try {
        throw;
    } catch (const Panic&) {
        throw;
    } catch (const SkipCase&) {
        throw;
    } catch (const ForcedUnwind&) {
        throw;
    } catch (const std::exception& error) {
        // Example: std::runtime_error("boom") is described as its type name followed by the what()
        // text in parentheses, as debug_text shows it.
        return readable_type_name(&typeid(error)) + "(" + debug_text(error.what()) + ")";
    } catch (const std::string& text) {
        return "std::string(" + debug_text(text) + ")";
    } catch (const char* text) {
        return text != nullptr ? debug_text(text) : std::string("nullptr");
    } catch (...) {
        return readable_type_name(current_exception_type());
    }
}

Thrown run_expression(void (*call)(void*), void* context) {
    Thrown thrown;
    try {
        call(context);
    } catch (...) {
        thrown.threw = true;
        // The description comes first because describe_current_exception rethrows the runner's own
        // exceptions out of this handler. Only other exceptions reach the payload, whose text
        // supplies what.
        thrown.description = describe_current_exception();
        const AbortPayload payload = AbortPayload::from_current_exception();
        thrown.has_what = payload.is_text();
        if (thrown.has_what)
            thrown.what = payload.text();
    }
    return thrown;
}

void throw_failed(Severity severity, ThrowKind kind, std::string_view expression,
                  std::string_view expected, const std::string& description, std::string message,
                  const std::source_location& where) {
    std::string text = "expected `";
    text.append(expression).append("` ");
    switch (kind) {
        case ThrowKind::any:
            text.append("to throw");
            break;
        case ThrowKind::nothing:
            text.append("not to throw");
            break;
        case ThrowKind::as_type:
            text.append("to throw ").append(expected);
            break;
        case ThrowKind::with_text:
            text.append("to throw with what() containing ").append(expected);
            break;
    }
    // An empty description means nothing was thrown, as in "expected `f()` to throw, but it threw
    // nothing".
    text.append(", but it threw ").append(description.empty() ? "nothing" : description);
    append_message(text, message);
    FailureRecord record;
    record.expression = expression;
    record.message = std::move(message);
    assertion_failed(severity, std::move(record), std::move(text), where);
}

void skip_case(std::string reason, std::source_location where) {
    // A SkipCase passes through describe_current_exception, so a skip inside a _THROWS expression
    // still ends the case.
    throw SkipCase(std::move(reason), site_of(where));
}

}  // namespace detail
}  // namespace runner
