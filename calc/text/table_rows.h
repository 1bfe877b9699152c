#pragma once

#include "calc/text/line_roles.h"
#include "calc/text/table_block.h"

#include <cstddef>
#include <string>
#include <vector>

// The rows of the blocks between lines `from` and `to` (indices, `to` past the end), each with the
// entries of its loadings, and the rows hidden there, in the order of the text. A row that cannot
// be read (an empty cell, two entries in a cell) carries why.
std::vector<TableRow> rowsBetween(const TableText &table, const LineRoles &roles, const std::vector<TableBlock> &blocks,
                                  std::size_t from, std::size_t to, std::vector<std::string> &notes);
