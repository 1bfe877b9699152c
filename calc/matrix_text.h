#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Matrix text: one row per line, line ends CR, LF or CR LF in any mix; numbers separated by runs
// of spaces, tabs or no-break spaces; lines holding only such blanks are skipped. A number may
// carry a sign (+, - or the typographic minus U+2212), omit the zero before the point (".83"),
// carry an exponent ("8.3e-1"), and use a decimal comma when it has no point ("0,83").
//
// Returns the numbers row by row. Throws RowColumnMismatch when a line does not hold exactly
// `columns` numbers or the text does not hold exactly `rows` lines of numbers,
// BadEntryNumberException for an entry that is not a number, OverflowOrUnderflowException for one
// that is not finite or lies outside the range of a double.
std::vector<double> readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns);
