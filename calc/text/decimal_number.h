#pragma once

#include <string_view>

// A decimal number read from the start of a text the way std::from_chars reads it in the general
// format (digits, a point, an exponent; "inf" and "nan"; no leading '+', no hexadecimal), rounded
// exactly to the nearest double. The standard library's floating-point from_chars is missing on
// some platforms (the browser's), so every reader goes through this one.
struct DecimalNumber {
    enum class Status {
        Read,
        OutOfRange, // the digits lie beyond a double: `value` is infinite, or zero for a tiny number
        NotANumber, // the text does not begin with a number; `stop` is its start
    };
    Status status = Status::NotANumber;
    double value = 0;
    const char *stop = nullptr;
};

DecimalNumber readDecimalNumber(std::string_view text);
