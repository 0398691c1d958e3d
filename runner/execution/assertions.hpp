// The assertions. Each comes fatal (REQUIRE_...: the case stops there) and non-fatal
// (CHECK_...: the failure is reported and recorded, the case goes on and fails at its
// end). Every one takes an optional message as its last arguments, written like
// RUNNER_INFO's: REQUIRE_EQ(rows, 3, "after insert {}", id).
//
//   REQUIRE(expr)                    a comparison (a == b, a < b, ...) shows both values
//   REQUIRE_EQ(a, b)  _NE _LT _LE _GT _GE
//   REQUIRE_NEAR(a, b, tolerance)    |a - b| <= tolerance; a NaN never passes
//   REQUIRE(x == runner::approx(y))  relative and absolute tolerance
//   REQUIRE_THROWS(expr)             any exception
//   REQUIRE_THROWS_AS(expr, Type)    an exception of Type (or derived from it)
//   REQUIRE_THROWS_WITH(expr, text)  an exception whose what() contains text
//   REQUIRE_NOTHROW(expr)
//   RUNNER_INFO("row {}", i)         context shown with any failure in its scope
//   RUNNER_SKIP("why")               ends the case as ignored, with the reason
//
// Two C strings (char pointers and arrays) compare by their text, as a test means
// them to; a null one equals only another null one. Two integers compare by value
// whatever their signedness (-1 < 1u holds). Values print through value_text.
// Each macro has a RUNNER_ form (RUNNER_REQUIRE_EQ); the short forms are defined
// unless the program defines RUNNER_NO_SHORT_MACROS first. In _THROWS and _NOTHROW
// forms an expression with a comma outside parentheses needs parentheses of its own.
#pragma once

#include <concepts>
#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <runner/base/value_text.hpp>
#include <runner/execution/panic.hpp>

namespace runner {

// A floating-point value compared with tolerance: x == approx(y) holds when
// |x - y| <= max(abs, rel * max(|x|, |y|)). Equal infinities match; a NaN matches nothing.
class Approx {
  public:
    static constexpr double default_rel = 1e-6;

    explicit Approx(double value) : value_(value) {}
    Approx& rel(double tolerance) {
        rel_ = tolerance;
        return *this;
    }
    Approx& abs(double tolerance) {
        abs_ = tolerance;
        return *this;
    }

    bool matches(double other) const;
    // "approx(1.5)", or with its tolerances when they are not the defaults.
    std::string text() const;

    template <typename T>
    requires std::is_arithmetic_v<T>
    friend bool operator==(const T& other, const Approx& approx) {
        return approx.matches(static_cast<double>(other));
    }

  private:
    double value_;
    double rel_ = default_rel;
    double abs_ = 0;
};

inline Approx approx(double value) {
    return Approx(value);
}

inline std::string debug_string(const Approx& approx) {
    return approx.text();
}

namespace detail {

enum class Severity : unsigned char { nonfatal, fatal };

// The end of every failed assertion: the context of RUNNER_INFO joins the message,
// the failure report is written and `record` (what was checked) listed for the case;
// then a fatal one aborts the case, and a non-fatal one is recorded for the case,
// which goes on (outside any case it aborts too).
void assertion_failed(Severity severity, FailureRecord record, std::string message,
                      const std::source_location& where);

// Parts of a message: text as it is, other values as value_text shows them.
template <typename T>
void append_part(std::string& out, const T& part) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
        out.append(std::string_view(part));
    else
        value_text_detail::append_value(out, part);
}

// Appends the format's text up to its next "{}", which it consumes; false when the
// format has none left, which it then appends whole.
bool next_placeholder(std::string& out, std::string_view& format);

// The message of an assertion or RUNNER_INFO: with a text first, each "{}" in it is
// replaced by the next part; parts left over follow, each after a space.
template <typename First, typename... Rest>
std::string format_message(const First& first, const Rest&... rest) {
    std::string out;
    if constexpr (std::is_convertible_v<const First&, std::string_view>) {
        std::string_view format(first);
        bool more = true;
        ((more = more && next_placeholder(out, format), more ? void() : out.push_back(' '),
          append_part(out, rest)),
         ...);
        if (more)
            out.append(format);
    } else {
        append_part(out, first);
        ((out.push_back(' '), append_part(out, rest)), ...);
    }
    return out;
}

inline std::string format_message() {
    return {};
}

// The expression's text without the message that follows it in the macro's
// arguments: the last `parts` arguments, split at commas outside brackets and quotes.
std::string_view expression_text(std::string_view arguments, std::size_t parts);

enum class Compare : unsigned char { eq, ne, lt, le, gt, ge };

template <typename T>
concept c_text = value_text_detail::c_string<std::decay_t<T>> &&
    (std::is_pointer_v<T> || std::is_array_v<T>);

template <typename T>
concept plain_integer =
    std::integral<T> && !std::same_as<T, bool> && !value_text_detail::char_type<T>;

// A C string's text, or null; an array's text ends at its first NUL or its end.
struct CText {
    const char* data = nullptr;
    std::size_t size = 0;
};

template <typename T>
CText c_text_of(const T& value) {
    if constexpr (std::is_array_v<T>) {
        std::size_t size = 0;
        while (size < std::extent_v<T> && value[size] != '\0')
            ++size;
        return {value, size};
    } else if (value == nullptr)
        return {};
    else
        return {value, std::char_traits<char>::length(value)};
}

// Negative, zero or positive as left orders before, with or after right; null first.
int compare_c_texts(CText left, CText right);

template <Compare Op, typename T>
constexpr bool order_holds(const T& ordering) {
    if constexpr (Op == Compare::eq)
        return ordering == 0;
    else if constexpr (Op == Compare::ne)
        return ordering != 0;
    else if constexpr (Op == Compare::lt)
        return ordering < 0;
    else if constexpr (Op == Compare::le)
        return ordering <= 0;
    else if constexpr (Op == Compare::gt)
        return ordering > 0;
    else
        return ordering >= 0;
}

template <Compare Op, typename L, typename R>
bool compare(const L& left, const R& right) {
    if constexpr (c_text<L> && c_text<R>) {
        return order_holds<Op>(compare_c_texts(c_text_of(left), c_text_of(right)));
    } else if constexpr (plain_integer<L> && plain_integer<R>) {
        if constexpr (Op == Compare::eq)
            return std::cmp_equal(left, right);
        else if constexpr (Op == Compare::ne)
            return std::cmp_not_equal(left, right);
        else if constexpr (Op == Compare::lt)
            return std::cmp_less(left, right);
        else if constexpr (Op == Compare::le)
            return std::cmp_less_equal(left, right);
        else if constexpr (Op == Compare::gt)
            return std::cmp_greater(left, right);
        else
            return std::cmp_greater_equal(left, right);
    } else if constexpr (std::is_array_v<L> && std::is_array_v<R>) {
        // Arrays compare element by element, as containers do.
        std::size_t i = 0;
        for (; i < std::extent_v<L> && i < std::extent_v<R>; ++i) {
            if (compare<Compare::ne>(left[i], right[i]))
                return order_holds<Op>(compare<Compare::lt>(left[i], right[i]) ? -1 : 1);
        }
        return order_holds<Op>(std::extent_v<L> < std::extent_v<R>   ? -1
                               : std::extent_v<L> > std::extent_v<R> ? 1
                                                                     : 0);
    } else if constexpr (Op == Compare::eq)
        return static_cast<bool>(left == right);
    else if constexpr (Op == Compare::ne)
        return static_cast<bool>(left != right);
    else if constexpr (Op == Compare::lt)
        return static_cast<bool>(left < right);
    else if constexpr (Op == Compare::le)
        return static_cast<bool>(left <= right);
    else if constexpr (Op == Compare::gt)
        return static_cast<bool>(left > right);
    else
        return static_cast<bool>(left >= right);
}

// "assertion `left == right` failed[: message]\n  left: {}\n right: {}" and the
// other operators' forms; header_prefix replaces "assertion `left == right` failed"
// when it is not empty (a decomposed expression names itself).
void binary_failed(Severity severity, Compare op, std::string_view expression, std::string message,
                   std::string left, std::string right, const std::source_location& where);

template <Compare Op, typename L, typename R, typename... Message>
[[gnu::noinline]] void compare_failed(Severity severity, const std::source_location& where,
                                      std::string_view expression, const L& left, const R& right,
                                      const Message&... message) {
    binary_failed(severity, Op, expression, format_message(message...), value_text(left),
                  value_text(right), where);
}

template <Compare Op, typename L, typename R, typename... Message>
void check_compare(Severity severity, const std::source_location& where, const L& left,
                   const R& right, const Message&... message) {
    if (!compare<Op>(left, right)) [[unlikely]]
        compare_failed<Op>(severity, where, {}, left, right, message...);
}

// Expression decomposition: Decomposer{} <= a == b keeps both operands of the
// comparison, so that a failure can show them.
template <typename L, typename R, Compare Op>
struct BinaryExpr {
    const L& left;
    const R& right;
    bool holds;
    // For a == b && c and the like, which are checked as plain conditions.
    explicit operator bool() const { return holds; }
};

template <typename L>
struct ExprLhs {
    const L& value;

    template <typename R>
    BinaryExpr<L, R, Compare::eq> operator==(const R& right) const {
        return {value, right, compare<Compare::eq>(value, right)};
    }
    template <typename R>
    BinaryExpr<L, R, Compare::ne> operator!=(const R& right) const {
        return {value, right, compare<Compare::ne>(value, right)};
    }
    template <typename R>
    BinaryExpr<L, R, Compare::lt> operator<(const R& right) const {
        return {value, right, compare<Compare::lt>(value, right)};
    }
    template <typename R>
    BinaryExpr<L, R, Compare::le> operator<=(const R& right) const {
        return {value, right, compare<Compare::le>(value, right)};
    }
    template <typename R>
    BinaryExpr<L, R, Compare::gt> operator>(const R& right) const {
        return {value, right, compare<Compare::gt>(value, right)};
    }
    template <typename R>
    BinaryExpr<L, R, Compare::ge> operator>=(const R& right) const {
        return {value, right, compare<Compare::ge>(value, right)};
    }
    // For a && b, a || b and the like, which are checked as plain conditions.
    explicit operator bool() const { return static_cast<bool>(value); }
};

struct Decomposer {
    template <typename L>
    friend ExprLhs<L> operator<=(Decomposer, const L& value) {
        return {value};
    }
};

// "assertion failed: <expression>[: message]".
void condition_failed(Severity severity, std::string_view expression, std::string message,
                      const std::source_location& where);

template <typename... Message>
void check_condition(Severity severity, const char* arguments, const std::source_location& where,
                     bool holds, const Message&... message) {
    if (!holds) [[unlikely]]
        condition_failed(severity, expression_text(arguments, sizeof...(Message)),
                         format_message(message...), where);
}

template <typename L, typename... Message>
void check_condition(Severity severity, const char* arguments, const std::source_location& where,
                     const ExprLhs<L>& expr, const Message&... message) {
    check_condition(severity, arguments, where, static_cast<bool>(expr.value), message...);
}

template <typename L, typename R, Compare Op, typename... Message>
void check_condition(Severity severity, const char* arguments, const std::source_location& where,
                     const BinaryExpr<L, R, Op>& expr, const Message&... message) {
    if (!expr.holds) [[unlikely]]
        compare_failed<Op>(severity, where, expression_text(arguments, sizeof...(Message)),
                           expr.left, expr.right, message...);
}

// _NEAR: the values and the tolerance in the widest floating type among them.
void near_failed(Severity severity, std::string message, std::string left, std::string right,
                 std::string tolerance, std::string difference, const std::source_location& where);

template <typename F>
bool near_holds(F left, F right, F tolerance, F& difference) {
    difference = left > right ? left - right : right - left;
    if (left != left || right != right || tolerance != tolerance)
        return false;
    return left == right || difference <= tolerance;
}

template <typename L, typename R, typename T, typename... Message>
void check_near(Severity severity, const std::source_location& where, const L& left, const R& right,
                const T& tolerance, const Message&... message) {
    using F = std::common_type_t<double, L, R, T>;
    F difference{};
    if (!near_holds<F>(static_cast<F>(left), static_cast<F>(right), static_cast<F>(tolerance),
                       difference)) [[unlikely]]
        near_failed(severity, format_message(message...), value_text(left), value_text(right),
                    value_text(tolerance), value_text(difference), where);
}

// The exception assertions run the expression through a plain function pointer, so
// that the handlers live in assertions.cpp once. What was thrown is described as
// "std::runtime_error(\"what\")", or by its type alone.
struct Thrown {
    bool threw = false;
    std::string description;  // when threw
    bool has_what = false;
    std::string what;  // when has_what: what(), or the thrown text
};

// Calls call(context); an abort of the runner's own (a failed check, a skip) and a
// thread's cancellation pass through.
Thrown run_expression(void (*call)(void*), void* context);

// Inside a catch handler: the description of the exception being handled; rethrows
// it when it is the runner's own.
std::string describe_current_exception();

enum class ThrowKind : unsigned char { any, nothing, as_type, with_text };

void throw_failed(Severity severity, ThrowKind kind, std::string_view expression,
                  std::string_view expected, const std::string& description, std::string message,
                  const std::source_location& where);

template <typename F>
Thrown run_expression(F& expression) {
    return run_expression([](void* context) { (*static_cast<F*>(context))(); }, &expression);
}

template <typename F, typename... Message>
void check_throws(Severity severity, ThrowKind kind, const char* expression,
                  const std::source_location& where, F&& call, const Message&... message) {
    const Thrown thrown = run_expression(call);
    if (thrown.threw != (kind == ThrowKind::any)) [[unlikely]]
        throw_failed(severity, kind, expression, {}, thrown.description, format_message(message...),
                     where);
}

template <typename F, typename... Message>
void check_throws_with(Severity severity, const char* expression, const std::source_location& where,
                       F&& call, std::string_view text, const Message&... message) {
    const Thrown thrown = run_expression(call);
    if (!thrown.threw || !thrown.has_what || thrown.what.find(text) == std::string::npos)
        [[unlikely]]
        throw_failed(severity, ThrowKind::with_text, expression, value_text(text),
                     thrown.description, format_message(message...), where);
}

template <typename E, typename F, typename... Message>
void check_throws_as(Severity severity, const char* expression, std::string_view type,
                     const std::source_location& where, F&& call, const Message&... message) {
    std::string description;
    try {
        call();
    } catch (const E&) {
        return;
    } catch (...) {
        description = describe_current_exception();
    }
    throw_failed(severity, ThrowKind::as_type, expression, type, description,
                 format_message(message...), where);
}

// RUNNER_INFO's scope: a node of the thread's list of context, formatted only when a
// failure shows it.
class InfoNode {
  public:
    InfoNode(const InfoNode&) = delete;
    InfoNode& operator=(const InfoNode&) = delete;

    // Appends "\n  info: <text>" for every node in scope on this thread, outermost
    // first, and returns those texts.
    static std::vector<std::string> append_context(std::string& message);

  protected:
    InfoNode();
    ~InfoNode();

  private:
    virtual std::string text() const = 0;
    const InfoNode* outer_;
};

template <typename... Parts>
class ScopedInfo final : public InfoNode {
  public:
    template <typename... Given>
    explicit ScopedInfo(const Given&... parts) : parts_(parts...) {}

  private:
    std::string text() const override {
        return std::apply([](const auto&... parts) { return format_message(parts...); }, parts_);
    }
    std::tuple<Parts...> parts_;
};

// Parts are kept by value (arrays as pointers): they may be temporaries.
template <typename... Parts>
ScopedInfo(const Parts&...) -> ScopedInfo<std::decay_t<const Parts>...>;

[[noreturn]] void skip_case(std::string reason,
                            std::source_location where = std::source_location::current());

}  // namespace detail
}  // namespace runner

// The comparison inside the expression is meant: the decomposer binds before it, and
// the compiler's advice to add parentheses does not apply.
#define RUNNER_DETAIL_CONDITION(severity, ...)                                                    \
    do {                                                                                          \
        _Pragma("GCC diagnostic push")                                                            \
            _Pragma("GCC diagnostic ignored \"-Wparentheses\"")::runner::detail::check_condition( \
                severity, #__VA_ARGS__, ::std::source_location::current(),                        \
                ::runner::detail::Decomposer{} <= __VA_ARGS__);                                   \
        _Pragma("GCC diagnostic pop")                                                             \
    } while (false)

#define RUNNER_DETAIL_COMPARE(op, severity, ...)                    \
    ::runner::detail::check_compare<::runner::detail::Compare::op>( \
        severity, ::std::source_location::current(), __VA_ARGS__)

#define RUNNER_DETAIL_FATAL ::runner::detail::Severity::fatal
#define RUNNER_DETAIL_NONFATAL ::runner::detail::Severity::nonfatal

#define RUNNER_DETAIL_THROWS(severity, kind, expression, ...)                                \
    ::runner::detail::check_throws(severity, ::runner::detail::ThrowKind::kind, #expression, \
                                   ::std::source_location::current(),                        \
                                   [&] { (void)(expression); } __VA_OPT__(, ) __VA_ARGS__)

#define RUNNER_DETAIL_THROWS_AS(severity, expression, type, ...)         \
    ::runner::detail::check_throws_as<type>(                             \
        severity, #expression, #type, ::std::source_location::current(), \
        [&] { (void)(expression); } __VA_OPT__(, ) __VA_ARGS__)

#define RUNNER_DETAIL_THROWS_WITH(severity, expression, ...)                                   \
    ::runner::detail::check_throws_with(                                                       \
        severity, #expression, ::std::source_location::current(), [&] { (void)(expression); }, \
        __VA_ARGS__)

#define RUNNER_REQUIRE(...) RUNNER_DETAIL_CONDITION(RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_CHECK(...) RUNNER_DETAIL_CONDITION(RUNNER_DETAIL_NONFATAL, __VA_ARGS__)

#define RUNNER_REQUIRE_EQ(...) RUNNER_DETAIL_COMPARE(eq, RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_REQUIRE_NE(...) RUNNER_DETAIL_COMPARE(ne, RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_REQUIRE_LT(...) RUNNER_DETAIL_COMPARE(lt, RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_REQUIRE_LE(...) RUNNER_DETAIL_COMPARE(le, RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_REQUIRE_GT(...) RUNNER_DETAIL_COMPARE(gt, RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_REQUIRE_GE(...) RUNNER_DETAIL_COMPARE(ge, RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_CHECK_EQ(...) RUNNER_DETAIL_COMPARE(eq, RUNNER_DETAIL_NONFATAL, __VA_ARGS__)
#define RUNNER_CHECK_NE(...) RUNNER_DETAIL_COMPARE(ne, RUNNER_DETAIL_NONFATAL, __VA_ARGS__)
#define RUNNER_CHECK_LT(...) RUNNER_DETAIL_COMPARE(lt, RUNNER_DETAIL_NONFATAL, __VA_ARGS__)
#define RUNNER_CHECK_LE(...) RUNNER_DETAIL_COMPARE(le, RUNNER_DETAIL_NONFATAL, __VA_ARGS__)
#define RUNNER_CHECK_GT(...) RUNNER_DETAIL_COMPARE(gt, RUNNER_DETAIL_NONFATAL, __VA_ARGS__)
#define RUNNER_CHECK_GE(...) RUNNER_DETAIL_COMPARE(ge, RUNNER_DETAIL_NONFATAL, __VA_ARGS__)

#define RUNNER_REQUIRE_NEAR(...)                                                         \
    ::runner::detail::check_near(RUNNER_DETAIL_FATAL, ::std::source_location::current(), \
                                 __VA_ARGS__)
#define RUNNER_CHECK_NEAR(...)                                                              \
    ::runner::detail::check_near(RUNNER_DETAIL_NONFATAL, ::std::source_location::current(), \
                                 __VA_ARGS__)

#define RUNNER_REQUIRE_THROWS(...) RUNNER_DETAIL_THROWS(RUNNER_DETAIL_FATAL, any, __VA_ARGS__)
#define RUNNER_CHECK_THROWS(...) RUNNER_DETAIL_THROWS(RUNNER_DETAIL_NONFATAL, any, __VA_ARGS__)
#define RUNNER_REQUIRE_NOTHROW(...) RUNNER_DETAIL_THROWS(RUNNER_DETAIL_FATAL, nothing, __VA_ARGS__)
#define RUNNER_CHECK_NOTHROW(...) RUNNER_DETAIL_THROWS(RUNNER_DETAIL_NONFATAL, nothing, __VA_ARGS__)
#define RUNNER_REQUIRE_THROWS_AS(...) RUNNER_DETAIL_THROWS_AS(RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_CHECK_THROWS_AS(...) RUNNER_DETAIL_THROWS_AS(RUNNER_DETAIL_NONFATAL, __VA_ARGS__)
#define RUNNER_REQUIRE_THROWS_WITH(...) RUNNER_DETAIL_THROWS_WITH(RUNNER_DETAIL_FATAL, __VA_ARGS__)
#define RUNNER_CHECK_THROWS_WITH(...) RUNNER_DETAIL_THROWS_WITH(RUNNER_DETAIL_NONFATAL, __VA_ARGS__)

#define RUNNER_DETAIL_INFO_NAME_(line) runner_info_##line
#define RUNNER_DETAIL_INFO_NAME(line) RUNNER_DETAIL_INFO_NAME_(line)
#define RUNNER_INFO(...) \
    const ::runner::detail::ScopedInfo RUNNER_DETAIL_INFO_NAME(__LINE__)(__VA_ARGS__)
#define RUNNER_SKIP(...) ::runner::detail::skip_case(::runner::detail::format_message(__VA_ARGS__))

#ifndef RUNNER_NO_SHORT_MACROS
#define REQUIRE(...) RUNNER_REQUIRE(__VA_ARGS__)
#define CHECK(...) RUNNER_CHECK(__VA_ARGS__)
#define REQUIRE_EQ(...) RUNNER_REQUIRE_EQ(__VA_ARGS__)
#define REQUIRE_NE(...) RUNNER_REQUIRE_NE(__VA_ARGS__)
#define REQUIRE_LT(...) RUNNER_REQUIRE_LT(__VA_ARGS__)
#define REQUIRE_LE(...) RUNNER_REQUIRE_LE(__VA_ARGS__)
#define REQUIRE_GT(...) RUNNER_REQUIRE_GT(__VA_ARGS__)
#define REQUIRE_GE(...) RUNNER_REQUIRE_GE(__VA_ARGS__)
#define CHECK_EQ(...) RUNNER_CHECK_EQ(__VA_ARGS__)
#define CHECK_NE(...) RUNNER_CHECK_NE(__VA_ARGS__)
#define CHECK_LT(...) RUNNER_CHECK_LT(__VA_ARGS__)
#define CHECK_LE(...) RUNNER_CHECK_LE(__VA_ARGS__)
#define CHECK_GT(...) RUNNER_CHECK_GT(__VA_ARGS__)
#define CHECK_GE(...) RUNNER_CHECK_GE(__VA_ARGS__)
#define REQUIRE_NEAR(...) RUNNER_REQUIRE_NEAR(__VA_ARGS__)
#define CHECK_NEAR(...) RUNNER_CHECK_NEAR(__VA_ARGS__)
#define REQUIRE_THROWS(...) RUNNER_REQUIRE_THROWS(__VA_ARGS__)
#define CHECK_THROWS(...) RUNNER_CHECK_THROWS(__VA_ARGS__)
#define REQUIRE_THROWS_AS(...) RUNNER_REQUIRE_THROWS_AS(__VA_ARGS__)
#define CHECK_THROWS_AS(...) RUNNER_CHECK_THROWS_AS(__VA_ARGS__)
#define REQUIRE_THROWS_WITH(...) RUNNER_REQUIRE_THROWS_WITH(__VA_ARGS__)
#define CHECK_THROWS_WITH(...) RUNNER_CHECK_THROWS_WITH(__VA_ARGS__)
#define REQUIRE_NOTHROW(...) RUNNER_REQUIRE_NOTHROW(__VA_ARGS__)
#define CHECK_NOTHROW(...) RUNNER_CHECK_NOTHROW(__VA_ARGS__)
#define INFO(...) RUNNER_INFO(__VA_ARGS__)
#define SKIP(...) RUNNER_SKIP(__VA_ARGS__)
#endif
