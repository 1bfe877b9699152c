#include "calc/text/count.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of the leading digit of a decimal number ("123.4" gives 2, "0.05" gives -2,
// "1e400" gives 400), used only to tell a number too large for a double from one too small.
std::int64_t decimalOrder(std::string_view number)
{
    std::size_t pos = 0;
    std::int64_t order = -1;
    bool significant = false;
    for (; pos < number.size() && isDigit(number[pos]); ++pos) {
        significant = significant || number[pos] != '0';
        if (significant)
            ++order;
    }
    if (pos < number.size() && number[pos] == '.') {
        if (!significant)
            order = 0;
        for (++pos; pos < number.size() && isDigit(number[pos]); ++pos) {
            if (significant)
                continue;
            --order;
            significant = number[pos] != '0';
        }
    }
    if (!significant)
        return std::numeric_limits<std::int64_t>::min();
    if (pos < number.size() && (number[pos] == 'e' || number[pos] == 'E')) {
        ++pos;
        const bool negativeExponent = pos < number.size() && number[pos] == '-';
        if (pos < number.size() && (number[pos] == '-' || number[pos] == '+'))
            ++pos;
        std::int64_t exponent = 0;
        for (; pos < number.size() && isDigit(number[pos]) && exponent < 1'000'000'000; ++pos)
            exponent = exponent * 10 + (number[pos] - '0');
        order += negativeExponent ? -exponent : exponent;
    }
    return order;
}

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

    double value = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)stop;
    if (error == std::errc::result_out_of_range)
        value = decimalOrder(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc())
        return 0;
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
