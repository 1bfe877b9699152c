#include "calc/text/count.h"

#include "calc/text/decimal_number.h"

#include <cmath>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::int64_t countFromText(std::string_view text)
{
    std::size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    // Only digits or a point may start the number: "inf", "nan" and hexadecimal are not counts.
    const std::string_view number = text.substr(pos);
    if (number.empty() || !(isDigit(number[0]) || (number[0] == '.' && number.size() > 1 && isDigit(number[1]))))
        return 0;

    // A number beyond a double reads as infinity or zero, which the limits below settle.
    const DecimalNumber read = readDecimalNumber(number);
    if (read.status == DecimalNumber::Status::NotANumber)
        return 0;
    double value = read.value;
    if (negative)
        value = -value;

    // Converting a double outside the int64 range is undefined behaviour; 2^63 is exact in double.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}
