// The code points that the debug rendering of a text escapes: those that do not
// show on their own (controls, format characters, separators, unassigned code
// points) and the combining marks that extend the character before them.
#pragma once

namespace runner {

bool is_escaped_code_point(char32_t cp);

}  // namespace runner
