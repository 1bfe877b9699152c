#include "calc/text/number_format.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

std::string formatMatrixValue(double value)
{
    if (value == 0)
        return "0";
    // 15 significant digits, as mantissa digits and a decimal exponent: "d.dddddddddddddde+XX".
    const std::string scientific = fmt::format(FMT_COMPILE("{:.14e}"), value);
    const std::size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    std::string text = negative ? "-" : "";
    if (exponent < -6 || exponent >= 15) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        text += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        }
    }
    return text;
}

std::string formatThreeDecimals(double value)
{
    // The digits a person sees elsewhere (15 significant), rounded half away from zero: 0.7055 is
    // 0.706 here too, although the double nearest to it lies just below.
    const std::string printed = formatMatrixValue(value);
    const std::size_t point = printed.find('.');
    if (printed.find('e') != std::string::npos || point == std::string::npos || printed.size() - point <= 4) {
        const std::string text = formatFixed(value, 3);
        return text == "-0.000" ? "0.000" : text;
    }
    std::string digits = printed.substr(0, point + 4);
    if (printed[point + 4] >= '5') {
        std::size_t at = digits.size();
        while (at-- > 0) {
            if (digits[at] == '.' || digits[at] == '-')
                continue;
            if (digits[at] != '9') {
                ++digits[at];
                break;
            }
            digits[at] = '0';
            if (at == 0 || digits[at - 1] == '-') {
                digits.insert(at, 1, '1');
                break;
            }
        }
    }
    return digits == "-0.000" ? "0.000" : digits;
}

std::string formatFixed(double value, int decimals)
{
    switch (decimals) {
    case 1:
        return fmt::format(FMT_COMPILE("{:.1f}"), value);
    case 2:
        return fmt::format(FMT_COMPILE("{:.2f}"), value);
    default:
        return fmt::format(FMT_COMPILE("{:.3f}"), value);
    }
}

std::string formatExactly(double value)
{
    // {fmt} gives the shortest digits that read back; they are laid out as std::to_chars lays
    // them out, in fixed or exponent notation, whichever is shorter (fixed on a tie).
    const std::string shortest = fmt::format(FMT_COMPILE("{}"), value);
    if (!std::isfinite(value))
        return shortest;
    const bool negative = shortest[0] == '-';
    const std::size_t e = shortest.find('e');
    std::string digits;
    int pointAfter = 0; // the digits before the point, as printed
    bool seenPoint = false;
    for (char c : std::string_view(shortest).substr(negative ? 1 : 0, e == std::string::npos ? std::string::npos : e - (negative ? 1 : 0))) {
        if (c == '.') {
            seenPoint = true;
        } else {
            digits += c;
            pointAfter += seenPoint ? 0 : 1;
        }
    }
    int exponent = e == std::string::npos ? 0 : std::atoi(shortest.c_str() + e + 1);
    // Leading zeros ("0.05") and trailing zeros ("100") say nothing but where the point is.
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    exponent += pointAfter - 1 - static_cast<int>(first);
    digits.erase(0, first);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1)
        scientific += "." + digits.substr(1);
    scientific += fmt::format(FMT_COMPILE("e{}{:02}"), exponent < 0 ? '-' : '+', std::abs(exponent));

    std::string fixed;
    const auto count = static_cast<int>(digits.size());
    if (exponent < 0)
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    else if (count <= exponent + 1)
        fixed = fmt::format(FMT_COMPILE("{:.0f}"), std::abs(value)); // a whole number: its exact digits, not zeros
    else
        fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." + digits.substr(static_cast<std::size_t>(exponent) + 1);
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}
