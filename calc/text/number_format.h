#pragma once

#include <string>

// A value in plain decimal notation with at most 15 significant digits, no trailing zeros and a
// zero before the point ("0.7055"); negative zero gives "0". Values below 1e-6 or from 1e15 in
// magnitude use exponent notation ("1.5e+20").
std::string formatMatrixValue(double value);

// A value as a person reads it in a table: three decimals ("0.706", "-0.033"), never "-0.000".
std::string formatThreeDecimals(double value);

// A value with 1, 2 or 3 decimals, rounded exactly as printf's "%.2f" rounds ("-0.00" stays).
std::string formatFixed(double value, int decimals);

// A value with every digit it needs to be read back exactly (the shortest such text: "0.7",
// "0.61784338370094283").
std::string formatExactly(double value);
