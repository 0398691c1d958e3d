// How an assertion shows a value: one facility for every type.
//
//   bool                  true, false
//   integers              42, -7 (signed char and unsigned char are numbers too)
//   characters            'a', '\n', '\'' (char, wchar_t, char8_t, char16_t, char32_t)
//   floating point        the shortest text that reads back as the same value: 0.1, 1e+100
//   pointers              0x7ffd5c2a1b40; a null pointer and nullptr as nullptr
//   C strings, strings    "text", escaped as debug_text does; a null C string as nullptr
//   enums                 the underlying value; std::byte as 0x2a
//   std::optional         optional(5), nullopt
//   std::variant          variant(1: "text"): the index of the alternative, then its value
//   pairs, tuples         (1, "a")
//   ranges, containers    [1, 2, 3]; maps {"a": 1, "b": 2}; sets {1, 2}
//   std::chrono durations 15ms, 3s, 2min ("[1/3]s" for another period)
//   std::filesystem::path "dir/file.txt"
//
// A type of the program's own prints through a debug_string(const T&) found by
// argument-dependent lookup (which also names an enum's values), else through its
// operator<<, else as a placeholder naming its type and size. Nested types compose.
// A rendering longer than max_value_text bytes keeps its beginning and its end and
// says how many bytes were left out between them.
#pragma once

#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>  // also std::begin and std::end, without all of <iterator>
#include <type_traits>
#include <utility>

#include <runner/base/debug_text.hpp>
#include <runner/base/type_name.hpp>

namespace runner {

// Longest rendering kept whole.
inline constexpr std::size_t max_value_text = 4096;

template <typename T>
std::string value_text(const T& value);

namespace value_text_detail {

// Hides runner's own functions of this name: only the program's, found by
// argument-dependent lookup, count as its hook.
void debug_string() = delete;

template <typename T>
concept has_hook = requires(const T& value) {
    { debug_string(value) } -> std::convertible_to<std::string_view>;
};

template <typename T>
concept streamable = requires(std::ostream& stream, const T& value) {
    stream << value;
};

template <typename T>
concept char_type = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, char32_t>;

template <typename T>
concept c_string = std::same_as < std::remove_cv_t<T>,
char* > || std::same_as<std::remove_cv_t<T>, const char*>;

template <typename T>
concept string_like = requires(const T& value) {
    typename T::traits_type;
    typename T::value_type;
    value.data();
    value.size();
}
&&char_type<typename T::value_type>;

template <typename T>
concept path_like = requires(const T& value) {
    typename T::string_type;
    value.generic_u8string();
    value.root_name();
};

template <typename T>
concept optional_like = requires(const T& value) {
    typename T::value_type;
    { value.has_value() } -> std::convertible_to<bool>;
    *value;
}
&&!requires(const T& value) {
    value.error();
};

template <typename T>
concept variant_like = requires(const T& value) {
    { value.index() } -> std::convertible_to<std::size_t>;
    { value.valueless_by_exception() } -> std::convertible_to<bool>;
};

template <typename T>
concept duration_like = requires(const T& value) {
    typename T::rep;
    typename T::period;
    T::period::num;
    T::period::den;
    value.count();
};

template <typename T>
concept range_like = requires(const T& value) {
    std::begin(value);
    std::end(value);
    std::begin(value) != std::end(value);
    ++std::declval<decltype(std::begin(value))&>();
    *std::begin(value);
};

// A range whose elements are not ranges of the same type (a path's elements are paths).
template <typename T>
concept element_range = range_like<T> &&
    !std::same_as<std::remove_cvref_t<decltype(*std::begin(std::declval<const T&>()))>, T>;

template <typename T>
concept map_like = range_like<T> && requires {
    typename T::key_type;
    typename T::mapped_type;
};

template <typename T>
concept set_like = range_like<T> && requires {
    typename T::key_type;
} && !map_like<T>;

// An element that stands for its range's value_type without being one.
template <typename Element, typename Range>
concept proxy_of = requires {
    typename Range::value_type;
}
&&!std::same_as<Element, typename Range::value_type> &&
    std::convertible_to<Element, typename Range::value_type>;

template <typename T>
concept tuple_like = requires {
    std::tuple_size<T>::value;
};

// The non-template pieces, in value_text.cpp.
void append_bool(std::string& out, bool value);
void append_signed(std::string& out, long long value);
void append_unsigned(std::string& out, unsigned long long value);
void append_float(std::string& out, float value);
void append_float(std::string& out, double value);
void append_float(std::string& out, long double value);
void append_char(std::string& out, char32_t code_point);
void append_byte_char(std::string& out, char value);
void append_pointer(std::string& out, const void* pointer);
void append_c_string(std::string& out, const char* text);
void append_text(std::string& out, std::string_view utf8);
void append_wide_text(std::string& out, const wchar_t* text, std::size_t size);
void append_utf16_text(std::string& out, const char16_t* text, std::size_t size);
void append_utf32_text(std::string& out, const char32_t* text, std::size_t size);
void append_byte_value(std::string& out, unsigned char value);
void append_duration_suffix(std::string& out, long long num, long long den);
void append_placeholder(std::string& out, std::string_view type, std::size_t size);
void append_streamed(std::string& out, void (*stream)(std::ostream&, const void*),
                     const void* value);
std::string elide_middle(std::string text);

template <typename T>
void stream_value(std::ostream& stream, const void* value) {
    stream << *static_cast<const T*>(value);
}

template <typename T>
void append_value(std::string& out, const T& value);

template <typename String>
void append_string(std::string& out, const String& text) {
    using Char = typename String::value_type;
    if constexpr (std::same_as<Char, char>)
        append_text(out, std::string_view(text.data(), text.size()));
    else if constexpr (std::same_as<Char, char8_t>)
        append_text(out, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    else if constexpr (std::same_as<Char, wchar_t>)
        append_wide_text(out, text.data(), text.size());
    else if constexpr (std::same_as<Char, char16_t>)
        append_utf16_text(out, text.data(), text.size());
    else
        append_utf32_text(out, text.data(), text.size());
}

template <typename Range>
void append_elements(std::string& out, const Range& range, char open, char close) {
    out.push_back(open);
    bool first = true;
    for (auto&& element : range) {
        if (!first)
            out.append(", ");
        first = false;
        using Element = std::remove_cvref_t<decltype(element)>;
        if constexpr (proxy_of<Element, Range>)
            // A proxy, as std::vector<bool> hands out: show the value it stands for.
            append_value(out, static_cast<typename Range::value_type>(element));
        else if constexpr (map_like<Range>) {
            append_value(out, element.first);
            out.append(": ");
            append_value(out, element.second);
        } else
            append_value(out, element);
    }
    out.push_back(close);
}

template <typename Tuple, std::size_t... I>
void append_tuple(std::string& out, const Tuple& tuple, std::index_sequence<I...>) {
    out.push_back('(');
    // get<I> is found by argument-dependent lookup, in the tuple type's namespace.
    ((out.append(I == 0 ? "" : ", "), append_value(out, get<I>(tuple))), ...);
    out.push_back(')');
}

template <typename Variant>
void append_variant(std::string& out, const Variant& variant) {
    if (variant.valueless_by_exception()) {
        out.append("variant(valueless)");
        return;
    }
    out.append("variant(");
    append_unsigned(out, variant.index());
    out.append(": ");
    // visit is found by argument-dependent lookup, in the variant type's namespace.
    visit([&out](const auto& held) { append_value(out, held); }, variant);
    out.push_back(')');
}

template <typename T>
void append_value(std::string& out, const T& value) {
    if constexpr (has_hook<T>)
        out.append(std::string_view(debug_string(value)));
    else if constexpr (std::same_as<T, bool>)
        append_bool(out, value);
    else if constexpr (std::same_as<T, std::nullptr_t>)
        out.append("nullptr");
    else if constexpr (std::same_as<T, char>)
        append_byte_char(out, value);
    else if constexpr (char_type<T>)
        append_char(out, static_cast<char32_t>(value));
    else if constexpr (std::integral<T> && std::is_signed_v<T>)
        append_signed(out, value);
    else if constexpr (std::integral<T>)
        append_unsigned(out, value);
    else if constexpr (std::floating_point<T>)
        append_float(out, value);
    else if constexpr (std::same_as<T, std::byte>)
        append_byte_value(out, static_cast<unsigned char>(value));
    else if constexpr (std::is_enum_v<T>)
        append_value(out, static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (c_string<T>)
        append_c_string(out, value);
    else if constexpr (std::is_array_v<T> && std::same_as<std::remove_extent_t<T>, char>) {
        // A character array holds a C string: up to its first NUL, or all of it.
        const std::string_view whole(value, std::extent_v<T>);
        append_text(out, whole.substr(0, whole.find('\0')));
    } else if constexpr (std::is_array_v<T>)
        append_elements(out, value, '[', ']');
    else if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>) {
        if constexpr (std::is_member_pointer_v<T>)
            append_placeholder(out, type_name<T>(), sizeof(T));
        else if (value == nullptr)
            out.append("nullptr");
        else
            append_pointer(out, reinterpret_cast<const void*>(value));
    } else if constexpr (string_like<T>)
        append_string(out, value);
    else if constexpr (path_like<T>) {
        const auto text = value.u8string();
        append_text(out, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } else if constexpr (optional_like<T>) {
        if (value.has_value()) {
            out.append("optional(");
            append_value(out, *value);
            out.push_back(')');
        } else
            out.append("nullopt");
    } else if constexpr (variant_like<T>)
        append_variant(out, value);
    else if constexpr (duration_like<T>) {
        append_value(out, value.count());
        append_duration_suffix(out, T::period::num, T::period::den);
    } else if constexpr (streamable<T>)
        // A type's own printing wins over its shape: it knows best what to show.
        append_streamed(out, &stream_value<T>, &value);
    else if constexpr (element_range<T>) {
        if constexpr (map_like<T> || set_like<T>)
            append_elements(out, value, '{', '}');
        else
            append_elements(out, value, '[', ']');
    } else if constexpr (tuple_like<T>)
        append_tuple(out, value, std::make_index_sequence<std::tuple_size<T>::value>{});
    else
        append_placeholder(out, type_name<T>(), sizeof(T));
}

}  // namespace value_text_detail

// The value as an assertion shows it.
template <typename T>
std::string value_text(const T& value) {
    std::string out;
    value_text_detail::append_value(out, value);
    return value_text_detail::elide_middle(std::move(out));
}

}  // namespace runner
