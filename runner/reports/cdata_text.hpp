// Captured output as XML character data: CDATA sections, split where the text holds
// "]]>", "<?" or a line feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runner {

// Appends the bytes, decoded as UTF-8 with U+FFFD for invalid sequences, as CDATA:
// "]]>" becomes "]]]]><![CDATA[>", "<?" becomes "<]]><![CDATA[?", each line feed
// closes the section, is written as "&#xA;" and opens a new one, an empty section
// between two line feeds is left out, and the whole is wrapped in "<![CDATA[" "]]>".
// Characters that XML 1.0 forbids become U+FFFD; everything else is unchanged.
void append_cdata_text(std::string& out, std::string_view bytes);

std::string cdata_text(std::string_view bytes);

// The size of the CDATA form of typical text, for reserving room: exact for valid
// UTF-8 without "]]>" or "<?", a little more for text with a few of them.
std::size_t typical_cdata_size(std::string_view bytes);

}  // namespace runner
