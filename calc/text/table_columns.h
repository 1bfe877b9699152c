#pragma once

#include "calc/text/text_lines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the columns of a block of rows are: a block is a run of adjacent rows of one layout, with
// the line right above it that may name its columns.

// A column of a block: the cells that stand one above the other.
struct TableColumn {
    std::string_view name; // from the header; empty where there is none
    int begin = 0;         // the screen columns it covers (text aligned with blanks)
    int end = 0;
    int nameBegin = 0; // the screen columns its name covers in a header aligned with blanks; 0 and 0
    int nameEnd = 0;   // where the name has no place of its own (tabs, bars, names counted in order)
};

// A row of a block with its cells placed in the block's columns.
struct PlacedRow {
    std::size_t line = 0;                          // index into TextLines::lines
    std::vector<std::size_t> labelCells;           // the cells of its label, left to right
    std::vector<std::optional<std::size_t>> cells; // per column its cell, or none where it is empty
    std::vector<std::size_t> cellLines;            // per column the line it stands in (blocks joined side by side)
    bool emptyTrailing = false; // it ends in tabs that hold nothing: cells left empty
};

struct TableBlock {
    std::size_t rowsBefore = 0;           // rows of the blocks above, whose numbers this block may go on from
    std::vector<std::size_t> rowLines;    // indices into TextLines::lines
    std::vector<std::size_t> leads;       // per row: its leading cells that are its label
    std::optional<std::size_t> headerLine;
    std::size_t headerWords = 0;          // leading words of the header that name no column ("Factor" 1 2 3)
    bool aligned = false; // cells stand in columns, so that a missing one is an empty cell
    bool named = false;   // a header names the columns (between tabs or bars, perhaps not all of them)
    std::vector<TableColumn> columns;
    std::vector<PlacedRow> rows;
};

// Whether a cell stands under a name of a header aligned with blanks, which covers the screen
// columns [nameBegin, nameEnd): overlapping it, or starting right after it, as a loadings print
// puts its names over the place of the values' sign.
bool standsUnderName(const Cell &cell, int nameBegin, int nameEnd);

// Places the cells of `block`'s rows in columns, from their layout: tab-separated and markdown
// cells by their place in the line, blank-separated entries by the screen columns they cover when
// the rows are aligned and by their order otherwise. Columns left of the data that hold only
// labels (or the rows' numbers 1, 2, 3 ...) become part of each row's label. The header names the
// columns where its names stand over them (or, in text that is not aligned, where it has one name
// per column); otherwise it is taken for a title.
void placeColumns(const TextLines &text, TableBlock &block);
