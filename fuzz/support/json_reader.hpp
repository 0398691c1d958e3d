// A strict reader of JSON text, written from the JSON grammar alone, so that targets
// can check that what the reports write is JSON and what it means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/utf8_reference.hpp"

namespace fuzz {

// Declared ahead because JsonValue holds a vector of members, and std::vector accepts an element
// type that is still incomplete at that point.
struct JsonMember;

// One parsed value as a tagged record: only the fields that kind selects are filled and the rest
// keep their defaults, so a number stays its lexeme, such as "-0.5E+3", and is never converted
// here.
struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // a string's decoded UTF-8, or a number's lexeme
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;

    // The first member of that name.
    const JsonValue* member(std::string_view key) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Members keep text order and duplicate keys, so this linear scan makes the earlier of two
// same-named members win; a value that is not an object has no members and gets nullptr.
inline const JsonValue* JsonValue::member(std::string_view key) const {
    for (const JsonMember& m : members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

// A recursive-descent reader: pos_ only moves forward through text_, and each method returns false
// at the first mismatch, leaving pos_ and its output partly advanced, which parse then throws
// away.
class JsonReader {
  public:
    // The one value that the whole text holds, with white space around it allowed;
    // nothing when the text is not JSON.
    static std::optional<JsonValue> parse(std::string_view text) {
        JsonReader reader(text);
        JsonValue value;
        reader.skip_space();
        if (!reader.value(value, 0))
            return std::nullopt;
        reader.skip_space();
        // Anything after the value and its trailing space rejects the text: for "1 2" the value
        // ends at 1, the spaces end at 2, and 2 != 3.
        if (reader.pos_ != text.size())
            return std::nullopt;
        return value;
    }

  private:
    // Bounds recursion on nested input: the top value is at depth 0, so 65 nested brackets are
    // accepted and the 66th makes value() fail.
    static constexpr int max_depth = 64;

    explicit JsonReader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    // At the end peek gives NUL, which matches no case in value() and fails in number(), so
    // truncated text is rejected rather than read past.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    bool take(char c) {
        if (at_end() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    bool take(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }
    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }

    // The first byte chooses the production; kind, and true, are set before the rest is checked,
    // so a failing literal such as "tru" leaves a filled-in value that parse discards.
    bool value(JsonValue& out, int depth) {
        if (depth > max_depth)
            return false;
        switch (peek()) {
            case '{':
                return object(out, depth);
            case '[':
                return array(out, depth);
            case '"':
                out.kind = JsonValue::Kind::string;
                return string(out.text);
            case 't':
                out.kind = JsonValue::Kind::boolean;
                out.boolean = true;
                return take("true");
            case 'f':
                out.kind = JsonValue::Kind::boolean;
                return take("false");
            case 'n':
                out.kind = JsonValue::Kind::null;
                return take("null");
            default:
                out.kind = JsonValue::Kind::number;
                return number(out.text);
        }
    }

    // A bracketed list of entries separated by commas; entry() reads one.
    template <class Entry>
    bool list(char open, char close, Entry entry) {
        // The opening bracket is already known from value()'s dispatch, so the result is ignored;
        // "[ ]" returns at once, while "[1,]" fails because entry() then meets the bracket.
        take(open);
        skip_space();
        if (take(close))
            return true;
        while (true) {
            skip_space();
            if (!entry())
                return false;
            skip_space();
            if (take(close))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool object(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::object;
        return list('{', '}', [&] {
            JsonMember member;
            if (!string(member.key))
                return false;
            skip_space();
            if (!take(':'))
                return false;
            skip_space();
            if (!value(member.value, depth + 1))
                return false;
            out.members.push_back(std::move(member));
            return true;
        });
    }

    bool array(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::array;
        return list('[', ']', [&] {
            JsonValue item;
            if (!value(item, depth + 1))
                return false;
            out.items.push_back(std::move(item));
            return true;
        });
    }

    bool digits() {
        const std::size_t start = pos_;
        while (!at_end() && peek() >= '0' && peek() <= '9')
            ++pos_;
        return pos_ > start;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(std::string& lexeme) {
        // After a lone "0" no more integer digits are read, so "01" yields the lexeme "0" with
        // pos_ on the "1" and the caller fails on the leftover digit; "-" alone, "1." and "1e"
        // fail here.
        const std::size_t start = pos_;
        take('-');
        if (!take('0')) {
            if (peek() < '1' || peek() > '9')
                return false;
            digits();
        }
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        lexeme = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    // Exactly four hex digits in either case, e.g. "00e9" gives 0xE9; pos_ advances even past a
    // bad digit, which does no harm because the string then fails.
    std::optional<std::uint32_t> hex4() {
        if (text_.size() - pos_ < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }

    // A \u escape, with the low half of a surrogate pair when it opens one.
    bool unicode_escape(std::string& out) {
        const auto high = hex4();
        if (!high)
            return false;
        std::uint32_t cp = *high;
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return false;  // a lone low surrogate encodes no character
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!take("\\u"))
                return false;
            const auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
        }
        utf8::append(out, cp);
        return true;
    }

    // Plain ASCII bytes are copied as they are; longer sequences are checked by utf8::decode_at
    // and copied raw, so overlong forms such as C0 80, encoded surrogates such as ED A0 80, and a
    // character cut short by the end of the text are all rejected.
    bool string(std::string& out) {
        if (!take('"'))
            return false;
        while (!at_end()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20)
                return false;  // control characters must be escaped
            if (c >= 0x80) {
                const utf8::Step step = utf8::decode_at(text_, pos_);
                if (!step.valid)
                    return false;
                out.append(text_.substr(pos_, step.length));
                pos_ += step.length;
                continue;
            }
            ++pos_;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (at_end())
                return false;
            // Only JSON's escapes are accepted; \x, \' or a backslash before a line feed fail.
            const char kind = text_[pos_++];
            switch (kind) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(kind);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u':
                    if (!unicode_escape(out))
                        return false;
                    break;
                default:
                    return false;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
