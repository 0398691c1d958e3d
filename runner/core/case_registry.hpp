// Cases that declare themselves. One line declares a case and its body:
//
//     RUNNER_TEST(parses_empty_input) { REQUIRE(parse("").empty()); }
//
// defines the body and, while the program's static objects are initialised,
// registers a case whose descriptor records the name, the source file, the line and
// the columns the name spans. registered_cases() is the table of every registered
// case, ordered by source file and line. A program chooses its settings prefix the
// same way, with RUNNER_SETTINGS_PREFIX("MY_TEST_"); at namespace scope.
//
// The name must follow the "(" directly: its column is taken as the column of the
// macro's first character plus the length of the macro's spelling and its "(" (GCC
// reports the invocation's first character for source locations inside a macro); each
// macro hands its own spelling over, so nobody counts it.
// Only linked objects register: a case in a static library's object that nothing
// else pulls in is not in the table (link such code as an OBJECT library).
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <runner/core/test_types.hpp>

namespace runner {

// What a case declaration says besides its name, body and place. Every member has
// a default initialiser, so that a designated initialiser may leave any out.
struct CaseOptions {
    TestKind kind = TestKind::unknown;
    bool ignore = false;
    std::optional<std::string> ignore_message{};
    PanicExpectation panic_expectation{};
};

// Where a case's name stands: its file, its line, and the column of its first character.
struct CaseSite {
    std::string_view file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// One case built in code: its descriptor spans the name on one line, from
// site.column to site.column + name.size().
TestCase make_case(std::string name, TestBody body, const CaseSite& site, CaseOptions options = {});

// Adds a case to the registered table. The declaration macros call it while static
// objects are initialised; a program may call it itself before reading the table.
void register_case(TestCase test);

// Every registered case, ordered by (source file, line) with byte-wise comparison
// of the file names; cases of equal file and line keep their registration order.
// The order therefore does not depend on the order in which objects are linked.
// Read it once static initialisation is over (from main or later); the span stays
// valid until the next registration.
std::span<const TestCase> registered_cases();

// Sorts cases as registered_cases() orders them: stably by (source file, line).
void order_by_site(std::vector<TestCase>& cases);

// The settings prefix declared with RUNNER_SETTINGS_PREFIX, or
// default_settings_prefix (runner/base/settings.hpp) when the program declares none.
std::string_view declared_settings_prefix();

// Bodies that return nothing: success unless they abort. A body policy is a type
// with a member type body_return, what the bodies return, and a static member
// template run<Body>() that calls the body and turns its return value into a result.
struct VoidBody {
    using body_return = void;
    template <auto Body>
    static TestFnResult run() {
        Body();
        return {};
    }
};

namespace detail {

// Registers one declared case: its name column is the macro's column plus
// spelling_length + 1 (the macro's spelling and its "(").
struct CaseRegistrar {
    CaseRegistrar(std::string_view name, const std::source_location& where,
                  std::uint64_t spelling_length, TestFn body, CaseOptions options);
    // A body that returns nothing, of the given kind: what a plain declaration
    // registers, with the body's wrapping and its options built here, once, rather
    // than at every declaration.
    CaseRegistrar(std::string_view name, const std::source_location& where,
                  std::uint64_t spelling_length, void (*body)(), TestKind kind);
};

struct SettingsPrefixDeclaration {
    explicit SettingsPrefixDeclaration(std::string_view prefix);
};

inline CaseOptions with_kind(TestKind kind) {
    return {.kind = kind};
}
inline CaseOptions ignored(TestKind kind) {
    return {.kind = kind, .ignore = true};
}
inline CaseOptions ignored(TestKind kind, std::string message) {
    return {.kind = kind, .ignore = true, .ignore_message = std::move(message)};
}
inline CaseOptions should_panic(TestKind kind) {
    return {.kind = kind, .panic_expectation = PanicExpectation::expected()};
}
inline CaseOptions should_panic(TestKind kind, std::string message) {
    return {.kind = kind,
            .panic_expectation = PanicExpectation::expected_with_message(std::move(message))};
}
inline CaseOptions options(CaseOptions options) {
    return options;
}

}  // namespace detail
}  // namespace runner

#define RUNNER_DETAIL_CAT_(a, b) a##b
#define RUNNER_DETAIL_CAT(a, b) RUNNER_DETAIL_CAT_(a, b)

// The length of a declaring macro's spelling, given its name: RUNNER_TEST -> 11. A
// function-like macro's name without its "(" is not expanded.
#define RUNNER_DETAIL_SPELLING_LENGTH(macro) (sizeof(#macro) - 1)

// The general declaration, on which the others are built:
//   RUNNER_CASE(macro, name, Policy, options) { body }
// macro is the name of the macro the program writes, as written (RUNNER_TEST), Policy
// a body policy (VoidBody), and options a CaseOptions value or a braced initialiser of
// one ({.kind = runner::TestKind::integration}). A program defines its own short form
// on it, for example integration checks:
//   #define SCENARIO(name) RUNNER_CASE(SCENARIO, name, ::runner::VoidBody, {.kind = INTEGRATION})
// with INTEGRATION standing for ::runner::TestKind::integration.
#define RUNNER_CASE(macro, name, Policy, ...)                                                      \
    static Policy::body_return name();                                                             \
    static const ::runner::detail::CaseRegistrar RUNNER_DETAIL_CAT(runner_registered_case_, name){ \
        #name, ::std::source_location::current(), RUNNER_DETAIL_SPELLING_LENGTH(macro),            \
        &Policy::template run<&name>, ::runner::detail::options(__VA_ARGS__)};                     \
    static Policy::body_return name()

// A unit test whose body returns nothing.
#define RUNNER_TEST(name)                                                                          \
    static void name();                                                                            \
    static const ::runner::detail::CaseRegistrar RUNNER_DETAIL_CAT(runner_registered_case_, name){ \
        #name, ::std::source_location::current(), RUNNER_DETAIL_SPELLING_LENGTH(RUNNER_TEST),      \
        &name, ::runner::TestKind::unit};                                                          \
    static void name()

// An ignored unit test: RUNNER_TEST_IGNORED(name) or RUNNER_TEST_IGNORED(name, "why").
#define RUNNER_TEST_IGNORED(name, ...)                         \
    RUNNER_CASE(RUNNER_TEST_IGNORED, name, ::runner::VoidBody, \
                ::runner::detail::ignored(::runner::TestKind::unit __VA_OPT__(, ) __VA_ARGS__))

// A unit test that must abort: RUNNER_TEST_SHOULD_PANIC(name), or
// RUNNER_TEST_SHOULD_PANIC(name, "text") when the abort message must contain text.
#define RUNNER_TEST_SHOULD_PANIC(name, ...)                 \
    RUNNER_CASE(                                            \
        RUNNER_TEST_SHOULD_PANIC, name, ::runner::VoidBody, \
        ::runner::detail::should_panic(::runner::TestKind::unit __VA_OPT__(, ) __VA_ARGS__))

// The program's settings prefix, at namespace scope in any one of its sources:
//   RUNNER_SETTINGS_PREFIX("DASHBOARD_TEST_");
// runner::main passes it to the run. Declaring it twice in one program fails to link
// (multiple definition of runner_settings_prefix_declaration).
#define RUNNER_SETTINGS_PREFIX(prefix)                            \
    extern "C" const char runner_settings_prefix_declaration = 0; \
    static const ::runner::detail::SettingsPrefixDeclaration      \
        runner_settings_prefix_declared_here {                    \
        (prefix)                                                  \
    }
