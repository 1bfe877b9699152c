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
// Text copied from statistics programs and spreadsheets is read too, but never guessed at:
// - A line in which no entry is a number (a title, a header such as "MR1 MR2", a footer) is
//   skipped.
// - A row may begin with a label: leading text that is not a number. In a line with tabs the
//   label is the first cell and may hold spaces and digits ("Item 1"); otherwise it is the first
//   word ("V1", "[1,]"). After it the row holds exactly `columns` numbers, as any row.
// - In a line with tabs, an empty cell (two tabs in a row, a tab at the start or at the end) is
//   refused: programs hide small loadings that way, and a hidden loading is not 0. Only a line
//   before the first row that starts with an empty cell, where the rows start with labels, is a
//   header ("	1	2	3" under "Factor") and is skipped.
// - Where one column of `rows` numbers is expected and the text holds exactly one line of `rows`
//   numbers, that line is the column (loadings printed as a row). No other matrix is transposed.
struct MatrixText {
    std::vector<double> values;      // row by row
    std::vector<std::string> labels; // one per row, empty where the row has none
};

// Reads the text. Throws RowColumnMismatch when a line does not hold exactly `columns` numbers, a
// cell is empty, or the text does not hold exactly `rows` rows; BadEntryNumberException for an
// entry that is not a number; OverflowOrUnderflowException for one that is not finite or lies
// outside the range of a double. Each failure names `source` (unless it is empty) and the stretch
// of the text at fault where there is one.
MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns,
                          std::string_view source = {});
