#include "calc/text/table_header.h"

#include "calc/text/printout_names.h"
#include "calc/text/table_columns.h"

#include <algorithm>

namespace {

class HeaderReader : protected RoledStage {
public:
    HeaderReader(const TableText &table, const LineRoles &roles) : RoledStage(table, roles) {}

    // The header: the line above, across rules, summary lines ("Sum" printed under the header) and
    // rows whose values are hidden. A line of more names than any table has columns is a title,
    // whatever its length; so is a sentence.
    void findHeader(std::size_t firstRow, TableBlock &block) const
    {
        std::size_t above = firstRow;
        while (above > 0
               && (line(above - 1).layout == LineLayout::Rule || kind(above - 1) == LineKind::Summary
                   || m_facts[above - 1].hidden))
            --above;
        if (above > 0 && !line(above - 1).truncated && !m_facts[above - 1].prose
            && (kind(above - 1) == LineKind::Words || kind(above - 1) == LineKind::Numbers)) {
            block.headerLine = above - 1;
            if (kind(above - 1) == LineKind::Numbers)
                block.headerWords = m_facts[above - 1].lead;
        }
    }

    // The columns of the block's loadings, once the header is seen to stand over the numbers.
    std::vector<std::size_t> loadingColumns(const TableBlock &block, std::vector<std::string> &notes) const
    {
        if (block.headerLine && !block.named) {
            // A header that numbers the factors or names statistics but does not stand over the
            // numbers leaves no way to tell which numbers are the loadings.
            if (kind(*block.headerLine) == LineKind::Numbers)
                fail("Line " + lineNumber(*block.headerLine) + " (" + quoted(line(*block.headerLine).text)
                         + ") numbers the factors' columns but does not stand over the numbers of the rows below it: "
                         + "print the table again, or paste it without that line.",
                     lineSpan(*block.headerLine));
            // "Item" first over labelled rows is a corner name, not psych's column of items' places.
            const TextLine &header = line(*block.headerLine);
            const bool corner = !header.indented && header.cellCount > 1 && !block.rows.empty() && !block.rows.front().labelCells.empty()
                && isStatisticColumnName(textOf(cellsOf(*block.headerLine, 0, 1)));
            if (statisticNames(*block.headerLine) > (corner ? 1 : 0))
                fail("Line " + lineNumber(*block.headerLine) + " names columns of statistics (such as h2, u2, com) "
                         + "that do not stand over the numbers of the rows below it: print the table again, or paste "
                         + "it without them.",
                     lineSpan(*block.headerLine));
        }
        // In a named table every number stands under its column's name: overlapping it, or, a whole
        // number, where the integer digits of a number under the name stand (tibble's "0").
        const auto underName = [](const TableColumn &column, const Cell &c) {
            return column.nameEnd == 0 || standsUnderName(c, column.nameBegin, column.nameEnd);
        };
        const auto alignedUnderName = [&](std::size_t c, const Cell &beside) {
            const std::string_view whole = m_text.substr(beside.offset, beside.length);
            return whole.find_first_not_of("0123456789") == std::string_view::npos
                && std::any_of(block.rows.begin(), block.rows.end(), [&](const PlacedRow &row) {
                       if (!row.cells[c])
                           return false;
                       const Cell &other = cell(*row.cells[c]);
                       return underName(block.columns[c], other) && other.column == beside.column
                           && m_text.substr(other.offset, other.length).find('.') == whole.size();
                   });
        };
        if (block.named)
            for (const PlacedRow &placed : block.rows)
                for (std::size_t c = 0; c < block.columns.size(); ++c)
                    if (placed.cells[c]
                        && (block.columns[c].name.empty()
                            || (!underName(block.columns[c], cell(*placed.cells[c]))
                                && !alignedUnderName(c, cell(*placed.cells[c])))))
                        fail("Line " + lineNumber(placed.cellLines[c]) + ", column "
                                 + std::to_string(c + 1 + (placed.labelCells.empty() ? 0 : 1)) + " holds "
                                 + quoted(m_text.substr(cell(*placed.cells[c]).offset, cell(*placed.cells[c]).length))
                                 + " under no name of the header on line " + lineNumber(*block.headerLine) + ".",
                             TextSpan{cell(*placed.cells[c]).offset, cell(*placed.cells[c]).length});
        return factorColumns(block, notes);
    }

    // The columns of loadings: where a header names the columns, those that are not statistics
    // (set aside, with a note) before or after the factors' names; between them a statistic's
    // name names a factor ("com" in "soc com emo"). They must be `columns` (or, for loadings
    // printed as one row, `rows`).
    std::vector<std::size_t> factorColumns(const TableBlock &block, std::vector<std::string> &notes) const
    {
        std::vector<std::size_t> values;
        if (!block.named) {
            for (std::size_t c = 0; c < block.columns.size(); ++c)
                values.push_back(c);
            return values;
        }
        std::size_t factorsBegin = block.columns.size();
        std::size_t factorsEnd = 0;
        for (std::size_t c = 0; c < block.columns.size(); ++c)
            if (!block.columns[c].name.empty() && !isStatisticColumnName(block.columns[c].name)) {
                factorsBegin = std::min(factorsBegin, c);
                factorsEnd = c + 1;
            }
        std::vector<std::string_view> names;
        std::vector<std::string_view> setAside;
        for (std::size_t c = 0; c < block.columns.size(); ++c) {
            const std::string_view name = block.columns[c].name;
            names.push_back(name);
            if (!name.empty() && ((c >= factorsBegin && c < factorsEnd) || !isStatisticColumnName(name)))
                values.push_back(c);
            else if (isStatisticColumnName(name))
                setAside.push_back(name);
        }
        // A factor may be named like a statistic ("com"): where the named columns are exactly the
        // factors expected, and only one of them is so named (a program prints its statistics
        // together: h2, u2 and com), it is one; in one header, not in blocks of a wrapped table,
        // whose statistics come last.
        const auto named = std::count_if(names.begin(), names.end(), [](std::string_view n) { return !n.empty(); });
        const bool oneHeader = block.rows.empty()
            || std::all_of(block.rows.front().cellLines.begin(), block.rows.front().cellLines.end(),
                           [&](std::size_t l) { return l == block.rows.front().line; });
        if (setAside.size() == 1 && !values.empty() && named == m_columns && oneHeader) {
            values.clear();
            for (std::size_t c = 0; c < names.size(); ++c)
                if (!names[c].empty())
                    values.push_back(c);
            notes.push_back("The column " + visibleEntry(setAside.front()) + " (line " + lineNumber(*block.headerLine)
                            + ") is named like a statistic but read as a factor's: the header names "
                            + std::to_string(m_columns) + " columns, as many as the factors.");
            return values;
        }
        const auto factors = static_cast<std::int64_t>(values.size());
        if (factors != m_columns && !loadingsAsOneRow(block.rows.size(), factors)) {
            std::string message = expectation() + "; the header on line " + lineNumber(*block.headerLine) + " names "
                + plural(std::int64_t(names.size()), "column", "columns") + " ("
                + listed(names, [](std::string_view n) { return visibleEntry(n); }, " ", " ") + ")";
            if (!setAside.empty())
                message += factors == 0 ? ", each a statistic's name: which of them are factors is not said"
                                        : ", " + std::to_string(factors) + " of them not statistics";
            if (factors > m_columns)
                message += ". Only the statistics " + statisticColumnNames() + " are set aside";
            fail(message + ".", lineSpan(*block.headerLine));
        }
        if (!setAside.empty()) {
            const bool one = setAside.size() == 1;
            std::string note = (one ? "The column " : "The columns ")
                + listed(setAside, [](std::string_view n) { return visibleEntry(n); }) + " (line "
                + lineNumber(*block.headerLine) + ")"
                + (one ? " was set aside: it holds no loadings." : " were set aside: they hold no loadings.");
            if (std::find(notes.begin(), notes.end(), note) == notes.end())
                notes.push_back(std::move(note));
        }
        return values;
    }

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

void findHeader(const TableText &table, const LineRoles &roles, std::size_t firstRow, TableBlock &block)
{
    HeaderReader(table, roles).findHeader(firstRow, block);
}

std::vector<std::size_t> loadingColumns(const TableText &table, const LineRoles &roles, const TableBlock &block,
                                        std::vector<std::string> &notes)
{
    return HeaderReader(table, roles).loadingColumns(block, notes);
}

void noteSentences(const TableText &table, const LineRoles &roles, MatrixText &result)
{
    HeaderReader(table, roles).noteSentences(result);
}
