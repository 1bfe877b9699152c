#include "calc/text/matrix_text.h"

#include "calc/text/line_roles.h"
#include "calc/text/table_block.h"
#include "calc/text/table_checks.h"
#include "calc/text/table_header.h"
#include "calc/text/table_rows.h"
#include "calc/text/table_text.h"

// The reader's five stages, in the order of docs/reading-tables.md. Stage 2 judges each candidate
// for the table by reading it through stages 3 to 5, so it decides last.

MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                          MatrixTextOptions options)
{
    // 1. Lines, cells and entries; then what each line can be.
    TableText table(text, rows, columns, source, options);
    const LineRoles roles = findLineRoles(table);
    // 2.-4. The runs of rows, each with its columns placed under its header.
    const std::vector<TableBlock> blocks = findBlocks(table, roles);
    // 2. The one candidate that gives the shape: its loadings (4), its rows checked (5).
    MatrixText result = readTheTable(table, roles, blocks, [&](std::size_t from, std::size_t to) {
        std::vector<std::string> notes;
        MatrixText read = checkTable(table, roles, rowsBetween(table, roles, blocks, from, to, notes));
        read.notes.insert(read.notes.begin(), notes.begin(), notes.end());
        return read;
    });
    // 4. Context: a number in a sentence is said.
    noteSentences(table, roles, result);
    return result;
}
