#include "calc/text/table_rows.h"

#include "calc/text/table_header.h"
#include "calc/text/utf8.h"

#include <algorithm>

namespace {

constexpr const char *kHiddenByCutoff = "the printout hides loadings below a cutoff; print them all, e.g. with cutoff = 0.";
constexpr const char *kHiddenInCells = "output programs often hide small loadings; enter them (0 if zero).";
constexpr const char *kCorrelationLeftOut =
    "a correlation matrix needs every correlation below its diagonal (the cells above it may all be left empty).";

class RowReader : protected RoledStage {
public:
    RowReader(const TableText &table, const LineRoles &roles) : RoledStage(table, roles), m_table(table), m_roles(roles) {}

    std::vector<TableRow> rowsBetween(const std::vector<TableBlock> &blocks, std::size_t from, std::size_t to,
                                      std::vector<std::string> &notes) const
    {
        std::vector<TableRow> rows;
        for (const TableBlock &block : blocks)
            if (block.rowLines.front() >= from && block.rowLines.back() < to)
                takeRows(block, rows, notes);
        joinWrappedVector(rows);
        // A hidden row right above or under the rows belongs to them; a title among them parts two tables.
        for (const TableRow &hidden : m_hiddenRows)
            if (hidden.line + 1 >= from && hidden.line <= to)
                rows.push_back(hidden);
        for (const TableRow &title : m_titlesBetweenTables)
            if (title.line >= from && title.line < to)
                rows.push_back(title);
        std::stable_sort(rows.begin(), rows.end(), [](const TableRow &a, const TableRow &b) { return a.line < b.line; });
        return rows;
    }

private:
    // The rows of a block with the values of its columns of loadings.
    void takeRows(const TableBlock &block, std::vector<TableRow> &rows, std::vector<std::string> &notes) const
    {
        const std::vector<std::size_t> valueColumns = loadingColumns(m_table, m_roles, block, notes);
        // A whole number after a label of words ("V2 Item 7 .12 .05") may end the label or be the
        // first value, where the other values are written with decimals; unless a name stands over it.
        const auto wholeAfterWords = [&](const PlacedRow &placed) {
            if ((block.aligned && block.named) || textOf(placed.labelCells).find_first_of(" \t") == std::string_view::npos
                || placed.cells.empty() || !placed.cells.front())
                return false;
            const std::string_view first = m_text.substr(cell(*placed.cells.front()).offset, cell(*placed.cells.front()).length);
            return first.find_first_not_of("0123456789") == std::string_view::npos
                && std::any_of(block.rows.begin(), block.rows.end(), [&](const PlacedRow &row) {
                       return std::any_of(row.cells.begin(), row.cells.end(), [&](const auto &c) {
                           return c && m_text.substr(cell(*c).offset, cell(*c).length).find_first_of(".,") != std::string_view::npos;
                       });
                   });
        };

        for (const PlacedRow &placed : block.rows) {
            const std::int64_t expected = valuesOfRow(rows.size());
            TableRow row;
            row.line = placed.line;
            row.labelCells = placed.labelCells;
            const TextLine &l = line(placed.line);
            if (l.truncated) {
                // Only the line's first cells were kept, so its numbers cannot be placed: counted,
                // it may say that the line is no row; holding as many as a row, it is refused, never
                // read short.
                row.count = l.numberCount;
                if (std::int64_t(row.count) == expected)
                    row.fault = failure("Line " + lineNumber(placed.line) + " holds more than "
                                            + std::to_string(m_table.lineBound())
                                            + " cells and entries, far more than a row of this table: remove the "
                                              "empty cells or the words between its numbers.",
                                        lineSpan(placed.line));
                rows.push_back(std::move(row));
                continue;
            }
            std::optional<std::size_t> lastPresent;
            for (std::size_t c : valueColumns)
                lastPresent = placed.cells[c] ? std::optional(c) : lastPresent;
            for (std::size_t place = 0; place < valueColumns.size(); ++place) {
                const std::size_t c = valueColumns[place];
                if (!placed.cells[c]) {
                    // Unnamed columns: an empty place after the row's last value may be a short row.
                    const bool trailing = !lastPresent || c > *lastPresent;
                    const bool aboveDiagonal = std::int64_t(place) >= expected; // of a lower triangle
                    if (!row.fault && !aboveDiagonal && block.aligned && (block.named || !trailing || placed.emptyTrailing))
                        row.fault = emptyCell(block, placed, c, place);
                    continue;
                }
                const Cell &value = cell(*placed.cells[c]);
                if (block.named && value.entryCount > 1 && !row.fault)
                    row.fault = failure("Line " + lineNumber(placed.cellLines[c]) + ", column "
                                            + std::to_string(place + 1 + (m_labelled ? 1 : 0)) + " ("
                                            + std::string(block.columns[c].name) + ") holds more than one entry: "
                                            + quoted(m_text.substr(value.offset, value.length)) + ".",
                                        TextSpan{value.offset, value.length});
                for (std::size_t e = value.firstEntry; e < value.firstEntry + value.entryCount; ++e)
                    row.values.push_back(e);
            }
            row.count = row.values.size();
            if (wholeAfterWords(placed) && !row.fault)
                row.fault = failure("Line " + lineNumber(placed.line) + " begins with "
                                        + quoted(textOf({placed.labelCells.front(), *placed.cells.front()})) + ": "
                                        + quoted(m_text.substr(cell(*placed.cells.front()).offset, cell(*placed.cells.front()).length))
                                        + " may end its label or be its first loading. Write the loading with its "
                                          "decimals, or the label without blanks.",
                                    lineSpan(placed.line));
            if (block.aligned && !block.named && placed.emptyTrailing && !row.fault && std::int64_t(row.count) < expected
                && l.layout != LineLayout::Spaced)
                row.fault = emptyCell(block, placed, std::nullopt, row.count);
            rows.push_back(std::move(row));
        }
    }

    // The failure for an empty place in column `column` of a row (or past its last cell), which
    // is its value number `place` (from 0).
    RowColumnMismatch emptyCell(const TableBlock &block, const PlacedRow &row, std::optional<std::size_t> column,
                              std::size_t place) const
    {
        const std::size_t lineIndex = column ? row.cellLines[*column] : row.line;
        const TextLine &l = line(lineIndex);
        std::string where = "Line " + std::to_string(l.number) + ", column " + std::to_string(place + 1 + (m_labelled ? 1 : 0));
        // A column named by a factor's number ("2") is clear from its place already.
        if (column && block.named && block.columns[*column].name.find_first_not_of("0123456789") != std::string_view::npos)
            where += " (" + visibleEntry(block.columns[*column].name) + ")";
        TextSpan span = lineSpan(lineIndex);
        if (l.layout == LineLayout::Spaced && column)
            if (const auto stretch = bytesOf(l, block.columns[*column].begin, block.columns[*column].end))
                span = *stretch;
        const char *advice = m_options.correlations         ? kCorrelationLeftOut
                           : l.layout != LineLayout::Spaced ? kHiddenInCells
                                                            : kHiddenByCutoff;
        return failure(where + " is empty: " + advice, span);
    }

    // The bytes of `l` that lie in screen columns [begin, end), if the line reaches that far.
    static std::optional<TextSpan> bytesOf(const TextLine &l, int begin, int end)
    {
        std::optional<std::size_t> from;
        std::size_t to = 0;
        int column = 0;
        for (std::size_t i = 0; i < l.text.size() && column < end;) {
            std::size_t length = 1;
            int width = 1;
            if (const auto decoded = decodeUtf8(l.text.substr(i)); decoded && decoded->second > 1) {
                length = decoded->second;
                width = displayWidth(decoded->first);
            }
            if (column >= begin && !from)
                from = i;
            column += width;
            i += length;
            to = i;
        }
        if (!from || column < end)
            return std::nullopt;
        return TextSpan{l.offset + *from, to - *from};
    }

    // A vector that R wrapped over several lines, each beginning with the place of its first
    // value ("[1]", "[7]"), is one row of loadings.
    void joinWrappedVector(std::vector<TableRow> &rows) const
    {
        if (m_columns != 1 || m_rows <= 1 || rows.size() < 2)
            return;
        std::size_t before = 0;
        for (const TableRow &row : rows) {
            if (row.fault || textOf(row.labelCells) != "[" + std::to_string(before + 1) + "]")
                return;
            before += row.count;
        }
        for (std::size_t r = 1; r < rows.size(); ++r)
            rows.front().values.insert(rows.front().values.end(), rows[r].values.begin(), rows[r].values.end());
        rows.front().count = rows.front().values.size();
        rows.resize(1);
    }

    const TableText &m_table;
    const LineRoles &m_roles;
};

} // namespace

std::vector<TableRow> rowsBetween(const TableText &table, const LineRoles &roles, const std::vector<TableBlock> &blocks,
                                  std::size_t from, std::size_t to, std::vector<std::string> &notes)
{
    return RowReader(table, roles).rowsBetween(blocks, from, to, notes);
}
