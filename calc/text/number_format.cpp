#include "calc/text/number_format.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

std::string formatMatrixValue(double value)
{
    if (value == 0)
        return "0";
    // 15 significant digits, as mantissa digits and a decimal exponent: "d.dddddddddddddde+XX".
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 14);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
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
        std::array<char, 400> buffer{};
        std::snprintf(buffer.data(), buffer.size(), "%.3f", value);
        const std::string text = buffer.data();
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

std::string formatExactly(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}
