#pragma once

#include "calc/text/matrix_errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Matrix text: one row per line, line ends CR, LF or CR LF in any mix; numbers separated by runs
// of spaces, tabs or no-break spaces; lines holding only such blanks are skipped. A number may
// carry a sign (+, - or the typographic minus U+2212), omit the zero before the point (".83"),
// carry an exponent ("8.3e-1"), and use a decimal comma when it has no point ("0,83").
//
// Text copied from statistics programs, spreadsheets and papers is read as the table a person
// sees, or refused; it is never read otherwise:
// - Columns, not words. Tabs, and the bars of a markdown table, separate cells. In a printout
//   aligned with blanks (R, psych, factanal, knitr, tibble) the columns are the stretches of
//   screen columns that the rows' entries cover. An empty place in a column that holds numbers
//   in other rows is an empty cell, and an empty cell where a number belongs is refused: printouts
//   hide small loadings that way. Text that is not aligned (typed with single spaces) is read by
//   its words.
// - The header decides. The line right above the rows names the columns when its names stand over
//   them (in aligned text) or when it has one name per number. A column without a name left of
//   the named ones holds the rows' labels, even numbers ("1" ... "10"). Of the named columns,
//   statistics that are not loadings (h2, u2, p2, com, communality, uniqueness, item) are set
//   aside, and said so in `notes`; the rest must be exactly `columns`. Columns of a model's
//   estimates (Std.Err, z-value, P(>|z|), ...) and model syntax ("=~") are refused.
// - Lines that are not rows: titles and headers (no number), R's prompts and comments, rules,
//   tibble's column types, a line of the factors' numbers ("1 2 3", "Factor 1 2 3") right above
//   the rows, and summary lines under a table ("SS loadings", "Proportion Var", "Eigenvalue",
//   "Sum", "% of variance", ...).
// - Rows are consistent. Every row has a label or none has; a labelled line with no number among
//   the rows (or after them, shaped like the labels, or ending in tabs) is a row whose values are
//   hidden, and refused. A label is the first cell of a tab-separated row, or the words before
//   the first number; "NA", "Inf" or "NaN" first in a row of a labelled table are a label.
// - A printout that R wrapped into blocks repeating the row names is joined into one table; blocks
//   with other row names are refused. Likewise a named vector wrapped into lines of names and
//   lines of values, and a vector wrapped into lines that begin with "[1]", "[7]", ...
// - Where one column of `rows` numbers is expected and the text holds exactly one row of `rows`
//   numbers, that row is the column (loadings printed as a row). No other matrix is transposed.
struct MatrixText {
    std::vector<double> values;      // row by row
    std::vector<std::string> labels; // one per row, empty where the rows have none
    std::vector<std::string> notes;  // what was set aside, one sentence each
    std::vector<TextSpan> spans;     // where each value stands, when asked for
};

struct MatrixTextOptions {
    bool spans = false; // say where each value stands
    // Read a square matrix's lower triangle (row i holds i numbers, the cells above the diagonal
    // blank or absent) and give it whole, each value above the diagonal that of its mirror.
    bool lowerTriangle = false;
};

// Reads the text. Throws RowColumnMismatch when the text is not a table of exactly `rows` rows of
// `columns` numbers (a cell is empty, a row's values are hidden, a line holds another count, the
// header names other columns); BadEntryNumberException for an entry that is not a number;
// OverflowOrUnderflowException for one that is not finite or lies outside the range of a double.
// Each failure names `source` (unless it is empty) and the stretch of the text at fault where
// there is one.
MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns,
                          std::string_view source = {}, MatrixTextOptions options = {});
