#pragma once

#include "calc/text/line_roles.h"
#include "calc/text/matrix_text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// A block is a run of adjacent rows of one layout, with the line right above it that may name its
// columns: the value that the stages after the lines' roles hand on, each adding what it finds.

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

// The runs of adjacent rows of one layout, each with its header and its columns placed; a table
// that R printed in blocks of columns, each repeating the row names, is one block.
std::vector<TableBlock> findBlocks(const TableText &table, const LineRoles &roles);

// Reads the rows of the blocks between lines `from` and `to` (indices, `to` past the end) as the
// table, or throws why they are none.
using ReadBetween = std::function<MatrixText(std::size_t from, std::size_t to)>;

// The table of the expected shape: of the candidates (the rows of every block, and each block alone
// that could be a table of its own), the one that gives it; a block alone is said in a note.
// Refused when none gives it, or more than one.
MatrixText readTheTable(const TableText &table, const LineRoles &roles, const std::vector<TableBlock> &blocks,
                        const ReadBetween &readBetween);
