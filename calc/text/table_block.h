#pragma once

#include "calc/text/line_roles.h"
#include "calc/text/matrix_text.h"
#include "calc/text/table_columns.h"

#include <cstddef>
#include <functional>
#include <vector>

// The runs of adjacent rows of one layout, each with its header and its columns placed; a table
// that R printed in blocks of columns, each repeating the row names, is one block.
std::vector<TableBlock> findBlocks(const TableText &table, const LineRoles &roles);

// Reads the rows of the blocks between lines `from` and `to` (indices, `to` past the end) as the
// table, or throws why they are none.
using ReadBetween = std::function<MatrixText(std::size_t from, std::size_t to)>;

// The table of the expected shape: the rows of every block; where they are none, the one block
// that is, the rest being context said in a note. Refused when none is, or more than one.
MatrixText readTheTable(const TableText &table, const LineRoles &roles, const std::vector<TableBlock> &blocks,
                        const ReadBetween &readBetween);
