/*
 * Registers the cases of fixture, row and typed declarations as unit cases, and builds their
 * labelled names, with a descriptor span that the caller chooses.
 */
#include <runner/core/case_forms.hpp>

#include <utility>

namespace runner::detail {

void register_form_case(std::string name, std::uint64_t span_length,
                        const std::source_location& where, std::uint64_t spelling_length,
                        TestFn body) {
    // The name starts after the macro's spelling and its "(": RUNNER_TEST_F at column 1, spelled
    // in 13 characters, gives column 15.
    const CaseSite site{where.file_name(), where.line(), where.column() + spelling_length + 1};
    TestCase test = make_case(std::move(name), TestBody::static_test(std::move(body)), site,
                              with_kind(TestKind::unit));
    // Replaces make_case's span of the whole labelled name with the declared part only, e.g. 7
    // columns for "doubles" rather than 13 for "doubles::zero".
    test.desc.end_col = test.desc.start_col + span_length;
    register_case(std::move(test));
}

std::string labelled_name(std::string_view declared, std::string_view label) {
    std::string name;
    name.reserve(declared.size() + 2 + label.size());
    name.append(declared).append("::").append(label);
    return name;
}

std::string row_index_label(std::size_t index) {
    return std::to_string(index);
}

}  // namespace runner::detail
