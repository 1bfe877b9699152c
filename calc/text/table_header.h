#pragma once

#include "calc/text/line_roles.h"
#include "calc/text/matrix_text.h"
#include "calc/text/table_block.h"

#include <cstddef>
#include <string>
#include <vector>

// The header of the block whose first row is line `firstRow`: the line right above it that holds
// words or the factors' numbers, across rules, summaries and rows whose values are hidden.
void findHeader(const TableText &table, const LineRoles &roles, std::size_t firstRow, TableBlock &block);

// The columns of `block` that hold loadings: where a header names the columns, those that are not
// statistics (set aside, said in `notes`); otherwise every column. Refuses a header that does not
// stand over the numbers, a number under no name, and named columns that are not the factors.
std::vector<std::size_t> loadingColumns(const TableText &table, const LineRoles &roles, const TableBlock &block,
                                        std::vector<std::string> &notes);

// Notes the lines that hold a number in a sentence, set aside as titles or footnotes.
void noteSentences(const TableText &table, const LineRoles &roles, MatrixText &result);
