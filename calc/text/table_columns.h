#pragma once

#include "calc/text/table_block.h"
#include "calc/text/text_lines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
