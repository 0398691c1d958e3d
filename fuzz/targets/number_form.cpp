// The number form: positional digits that read back as the same double.
// sources: runner/reports/number_form.cpp
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reports/number_form.hpp"
#include "support/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    if (size != sizeof value)
        return 0;
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value))
        return 0;
    const std::string text = runner::number_text(value);
    fuzz::check(text.find_first_not_of("-0123456789.") == std::string::npos, "not positional");
    fuzz::check(std::strtod(text.c_str(), nullptr) == value, "does not read back");
    fuzz::check(std::signbit(std::strtod(text.c_str(), nullptr)) == std::signbit(value),
                "sign lost");
    const std::size_t point = text.find('.');
    fuzz::check(point == std::string::npos || (text.back() != '0' && text.back() != '.'),
                "trailing zero or point");
    return 0;
}
