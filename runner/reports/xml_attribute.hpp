// Escaping of XML attribute values (JUnit class, name and failure message).
#pragma once

#include <string>
#include <string_view>

namespace runner {

// Appends the bytes, decoded as UTF-8 with U+FFFD for invalid sequences, as an
// attribute value: & < " and line feed become references, characters that XML 1.0
// forbids become U+FFFD, everything else is unchanged.
void append_xml_attribute(std::string& out, std::string_view bytes);

std::string xml_attribute(std::string_view bytes);

}  // namespace runner
