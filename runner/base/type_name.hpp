// The name of a type as the compiler spells it, without run-time type information:
// for the placeholder of a value that cannot be printed, the label of a typed case
// and an exception that was not the one expected.
#pragma once

#include <cstddef>
#include <string_view>

namespace runner {
namespace detail {

// Cuts "T = <name>" out of a function signature as GCC ("[with T = int; ...]") and
// clang ("[T = int]") spell it.
constexpr std::string_view type_name_in_signature(std::string_view signature) {
    const std::size_t key = signature.find("T = ");
    if (key == std::string_view::npos)
        return "<unknown type>";
    const std::size_t start = key + 4;
    int depth = 0;
    for (std::size_t i = start; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
        else if (c == ']' && depth > 0)
            --depth;
        else if ((c == ';' || c == ']') && depth == 0)
            return signature.substr(start, i - start);
    }
    return signature.substr(start);
}

template <typename T>
constexpr std::string_view signature_naming() {
#if defined(__GNUC__) || defined(__clang__)
    return __PRETTY_FUNCTION__;
#else
    return "";
#endif
}

}  // namespace detail

// "int", "Point", "std::vector<ns::E>"; the standard library's inline namespaces
// stay as the compiler writes them ("std::__cxx11::basic_string<char>").
template <typename T>
constexpr std::string_view type_name() {
    return detail::type_name_in_signature(detail::signature_naming<T>());
}

}  // namespace runner
