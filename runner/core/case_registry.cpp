/*
 * Keeps the process-wide table of registered cases and the declared settings prefix, which
 * registrars fill while static objects are initialised. register_case appends and marks the table
 * unsorted; registered_cases sorts on the next read, so registrations from any translation unit,
 * in any order, end in one stable (file, line) order. make_case turns a name, body, site and
 * options into a case whose descriptor spans the name on one line.
 */
#include <runner/core/case_registry.hpp>

#include <algorithm>
#include <utility>

#include <runner/base/paths.hpp>
#include <runner/base/settings.hpp>

namespace runner {
namespace {

// Built on first use, so that registrations from any object's initialisers find it.
struct Registry {
    std::vector<TestCase> cases;
    // Set to false by every append, and back to true once registered_cases has sorted, so an
    // unchanged table is not sorted again.
    bool ordered = true;
    // Unset means declared_settings_prefix falls back to default_settings_prefix.
    std::optional<std::string> settings_prefix;
};

// Never destroyed: a worker the run let go of may still run its case as the process ends.
Registry& registry() {
    static Registry& instance = *new Registry;
    return instance;
}

}  // namespace

TestCase make_case(std::string name, TestBody body, const CaseSite& site, CaseOptions options) {
    // Built where it is returned: a table of many cases pays for no extra move of each.
    TestCase test;
    TestDescriptor& desc = test.desc;
    desc.name = std::move(name);
    desc.ignore = options.ignore;
    desc.ignore_message = std::move(options.ignore_message);
    desc.source_file = platform_source_path(site.file);
    desc.start_line = desc.end_line = site.line;
    desc.start_col = site.column;
    // The name's length fixes the end: "parses_empty_input" (18 characters) at column 13 ends at
    // column 31.
    desc.end_col = site.column + desc.name.size();
    desc.panic_expectation = std::move(options.panic_expectation);
    desc.kind = options.kind;
    test.body = std::move(body);
    return test;
}

void register_case(TestCase test) {
    Registry& r = registry();
    r.cases.push_back(std::move(test));
    // The next read sorts again; push_back may reallocate, which is why a span read earlier
    // lapses.
    r.ordered = false;
}

std::span<const TestCase> registered_cases() {
    Registry& r = registry();
    if (!r.ordered) {
        order_by_site(r.cases);
        r.ordered = true;
    }
    return r.cases;
}

void order_by_site(std::vector<TestCase>& cases) {
    std::stable_sort(cases.begin(), cases.end(), [](const TestCase& a, const TestCase& b) {
        // File names compare byte-wise first and lines break ties; the stable sort keeps
        // registration order within one line, such as the rows of one table.
        if (const int order = a.desc.source_file.compare(b.desc.source_file); order != 0)
            return order < 0;
        return a.desc.start_line < b.desc.start_line;
    });
}

std::string_view declared_settings_prefix() {
    const Registry& r = registry();
    return r.settings_prefix ? std::string_view(*r.settings_prefix) : default_settings_prefix;
}

namespace detail {

CaseRegistrar::CaseRegistrar(std::string_view name, const std::source_location& where,
                             std::uint64_t spelling_length, TestFn body, CaseOptions options) {
    // The +1 steps over the "(" that follows the macro's spelling.
    const CaseSite site{where.file_name(), where.line(), where.column() + spelling_length + 1};
    register_case(make_case(std::string(name), TestBody::static_test(std::move(body)), site,
                            std::move(options)));
}

CaseRegistrar::CaseRegistrar(std::string_view name, const std::source_location& where,
                             std::uint64_t spelling_length, void (*body)(), TestKind kind)
    : CaseRegistrar(name, where, spelling_length,
                    [body]() -> TestFnResult {
                        // Wrapped once here into a TestFn that reports success whenever the plain
                        // body returns.
                        body();
                        return {};
                    },
                    {.kind = kind}) {}

SettingsPrefixDeclaration::SettingsPrefixDeclaration(std::string_view prefix) {
    // Stored as an owned string, so the returned view never refers to the caller's buffer.
    registry().settings_prefix = std::string(prefix);
}

}  // namespace detail
}  // namespace runner
