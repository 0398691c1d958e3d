// A strict reader of XML 1.0 documents, written from the XML grammar alone: one root
// element with attributes, character data, references, CDATA sections and child
// elements (no prolog, comments or processing instructions, which the reports do not
// write). It applies what a conforming parser applies: line-end handling and
// attribute-value normalisation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/utf8_reference.hpp"

namespace fuzz {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // the character data directly inside, references resolved
    std::vector<XmlElement> children;

    const std::string* attribute(std::string_view key) const {
        for (const auto& [name_, value] : attributes) {
            if (name_ == key)
                return &value;
        }
        return nullptr;
    }
};

class XmlReader {
  public:
    // The root element; nothing when the text is not a well-formed document.
    static std::optional<XmlElement> parse(std::string_view text) {
        std::string normalised;
        if (!characters_allowed(text, normalised))
            return std::nullopt;
        XmlReader reader(normalised);
        XmlElement root;
        reader.skip_space();
        if (!reader.element(root, 0))
            return std::nullopt;
        reader.skip_space();
        if (reader.pos_ != reader.text_.size())
            return std::nullopt;
        return root;
    }

    // XML 1.0's Char production.
    static bool is_char(char32_t cp) {
        return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
               (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    }

  private:
    static constexpr int max_depth = 64;

    explicit XmlReader(std::string_view text) : text_(text) {}

    // Every character must be UTF-8 and an XML Char; line ends become line feeds.
    static bool characters_allowed(std::string_view text, std::string& out) {
        for (std::size_t at = 0; at < text.size();) {
            const utf8::Step step = utf8::decode_at(text, at);
            if (!step.valid || !is_char(step.cp))
                return false;
            if (step.cp == '\r') {
                out.push_back('\n');
                if (at + 1 < text.size() && text[at + 1] == '\n')
                    ++at;
            } else {
                out.append(text.substr(at, step.length));
            }
            at += step.length;
        }
        return true;
    }

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    bool take(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool skip_space() {
        const std::size_t start = pos_;
        while (!at_end() && is_space(peek()))
            ++pos_;
        return pos_ > start;
    }

    // Names of ASCII letters, digits and "_:.-", not starting with a digit, "." or "-";
    // the reports use no other.
    bool name(std::string& out) {
        const auto start_char = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        };
        const auto name_char = [&](char c) {
            return start_char(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
        };
        if (!start_char(peek()))
            return false;
        const std::size_t start = pos_;
        while (!at_end() && name_char(peek()))
            ++pos_;
        out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    // After "&": a predefined entity or a character reference, as its UTF-8.
    bool reference(std::string& out) {
        static constexpr std::pair<std::string_view, char> entities[] = {
            {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [entity, c] : entities) {
            if (take(entity)) {
                out.push_back(c);
                return true;
            }
        }
        if (!take("#"))
            return false;
        const bool hex = take("x");
        char32_t cp = 0;
        std::size_t digits = 0;
        while (!at_end() && peek() != ';') {
            const char c = peek();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0 || ++digits > 8)
                return false;
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            ++pos_;
        }
        if (digits == 0 || !take(";") || !is_char(cp))
            return false;
        utf8::append(out, cp);
        return true;
    }

    // A quoted value: no "<", references resolved, white space characters as spaces.
    bool attribute_value(std::string& out) {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos_;
        while (!at_end() && peek() != quote) {
            const char c = text_[pos_++];
            if (c == '<')
                return false;
            if (c == '&') {
                if (!reference(out))
                    return false;
            } else {
                out.push_back(is_space(c) ? ' ' : c);
            }
        }
        return take(std::string_view(&quote, 1));
    }

    bool element(XmlElement& out, int depth) {
        if (depth > max_depth || !take("<") || !name(out.name))
            return false;
        while (true) {
            const bool spaced = skip_space();
            if (take("/>"))
                return true;
            if (take(">"))
                break;
            std::pair<std::string, std::string> attribute;
            if (!spaced || !name(attribute.first))
                return false;
            skip_space();
            if (!take("="))
                return false;
            skip_space();
            if (!attribute_value(attribute.second) || out.attribute(attribute.first) != nullptr)
                return false;
            out.attributes.push_back(std::move(attribute));
        }
        return content(out, depth);
    }

    // Content up to and including the matching end tag.
    bool content(XmlElement& out, int depth) {
        while (!at_end()) {
            if (take("<![CDATA[")) {
                const std::size_t close = text_.find("]]>", pos_);
                if (close == std::string_view::npos)
                    return false;
                out.text.append(text_.substr(pos_, close - pos_));
                pos_ = close + 3;
            } else if (take("</")) {
                std::string end_name;
                if (!name(end_name) || end_name != out.name)
                    return false;
                skip_space();
                return take(">");
            } else if (peek() == '<') {
                XmlElement child;
                if (!element(child, depth + 1))
                    return false;
                out.children.push_back(std::move(child));
            } else if (take("&")) {
                if (!reference(out.text))
                    return false;
            } else {
                if (take("]]>"))
                    return false;  // not allowed in character data
                out.text.push_back(text_[pos_++]);
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace fuzz
