#include "calc/text/decimal_number.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>

DecimalNumber readDecimalNumber(std::string_view text)
{
    const char *end = text.data() + text.size();
    DecimalNumber number;
    const auto [stop, error] = fast_float::from_chars(text.data(), end, number.value, fast_float::chars_format::general);
    number.stop = stop;
    if (error != std::errc()) {
        number.stop = text.data();
        return number;
    }
    number.status = DecimalNumber::Status::Read;
    if (number.value != 0 && std::isfinite(number.value))
        return number;
    // fast_float rounds digits beyond a double to infinity or zero without a word; the standard
    // reader calls them out of range, and so does this one. "inf" itself is a number read.
    std::string_view read(text.data(), static_cast<std::size_t>(stop - text.data()));
    if (read.starts_with('-'))
        read.remove_prefix(1);
    const std::string_view mantissa = read.substr(0, read.find_first_of("eE"));
    const bool digits = !read.empty() && (read[0] == '.' || (read[0] >= '0' && read[0] <= '9'));
    const bool overflow = digits && std::isinf(number.value);
    const bool underflow = number.value == 0 && std::any_of(mantissa.begin(), mantissa.end(),
                                                            [](char c) { return c >= '1' && c <= '9'; });
    if (overflow || underflow)
        number.status = DecimalNumber::Status::OutOfRange;
    return number;
}
