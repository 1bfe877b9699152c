#pragma once

#include "calc/text/matrix_errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Matrix text: one row per line, numbers separated by blanks, tabs, bars or a CSV record's commas
// or semicolons. Text copied from statistics programs, spreadsheets, PDFs and papers is read as the
// table a person sees, or refused; it is never read otherwise. The rules, each stated once, are in
// docs/reading-tables.md, by the reader's five stages: lines, cells and entries; the block of the
// expected shape; its columns; its header and the context; the checks.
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
    // The values are correlations: an empty cell is a correlation left out, not a hidden loading.
    bool correlations = false;
};

// Reads the text. Throws RowColumnMismatch when the text is not a table of exactly `rows` rows of
// `columns` numbers (a cell is empty, a row's values are hidden, a line holds another count, the
// header names other columns); BadEntryNumberException for an entry that is not a number;
// OverflowOrUnderflowException for one that is not finite or lies outside the range of a double.
// Each failure names `source` (unless it is empty) and the stretch of the text at fault where
// there is one.
MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns,
                          std::string_view source = {}, MatrixTextOptions options = {});
