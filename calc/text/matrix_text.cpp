#include "calc/text/matrix_text.h"

#include "calc/text/line_roles.h"
#include "calc/text/table_block.h"
#include "calc/text/table_checks.h"
#include "calc/text/table_rows.h"
#include "calc/text/table_text.h"

// The reader follows docs/reading-tables.md step by step: the text is cut into lines, cells and
// entries (text_lines.cpp); each line is told by its own cells (line_roles.cpp); runs of rows are
// blocks, each with the header above it (table_header.cpp) and its columns (table_columns.cpp);
// the rows of every block, or else of the one block of the expected shape (table_block.cpp), are
// the table (table_rows.cpp); the table is checked (table_checks.cpp).

namespace {

class SentenceNotes : protected RoledStage {
public:
    SentenceNotes(const TableText &table, const LineRoles &roles) : RoledStage(table, roles) {}

    // A number in a title or footnote is set aside, and said so: it might have been meant.
    void noteSentences(MatrixText &result) const
    {
        std::vector<std::string> numbers;
        for (std::size_t i = 0; i < m_facts.size(); ++i)
            if (m_facts[i].prose)
                numbers.push_back(lineNumber(i));
        if (!numbers.empty())
            result.notes.push_back((numbers.size() == 1 ? "Line " : "Lines ")
                                   + listed(numbers, [](const std::string &n) { return n; })
                                   + (numbers.size() == 1 ? " holds a number in a sentence and was set aside as a title or footnote."
                                                          : " hold numbers in sentences and were set aside as titles or footnotes."));
    }
};

} // namespace

MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                          MatrixTextOptions options)
{
    TableText table(text, rows, columns, source, options);
    const LineRoles roles = findLineRoles(table);
    const std::vector<TableBlock> blocks = findBlocks(table, roles);
    MatrixText result = readTheTable(table, roles, blocks, [&](std::size_t from, std::size_t to) {
        std::vector<std::string> notes;
        const std::vector<TableRow> tableRows = rowsBetween(table, roles, blocks, from, to, notes);
        MatrixText read = checkTable(table, roles, tableRows);
        read.notes.insert(read.notes.begin(), notes.begin(), notes.end());
        return read;
    });
    SentenceNotes(table, roles).noteSentences(result);
    return result;
}
