#include "calc/text/table_text.h"

#include "calc/text/printout_names.h"

namespace {

// How many lines a printout may have for each line that a layout of its table could print: titles,
// notes, other tables and a console session around it.
constexpr std::int64_t kPrintoutLines = 16;

class TextBounds : public TableStage {
public:
    explicit TextBounds(TableText &table) : TableStage(table) {}

    // A text with far more lines of numbers than any layout of the table could print, or far more
    // lines of any kind than a printout around it has (a whole data file or log), is refused before
    // it is cut into entries, so that a wrong text of any size costs little time and memory.
    void refuseFarTooManyRows() const
    {
        const std::int64_t bound = m_rows * (m_columns + 2) + 256;
        std::int64_t withDigits = 0;
        std::int64_t written = 0; // lines holding anything but blanks
        std::size_t pos = 0;
        LineEnds ends(m_text);
        while (pos < m_text.size()) {
            const std::size_t end = ends.from(pos);
            const std::string_view text = m_text.substr(pos, end - pos);
            withDigits += holdsDigit(text) ? 1 : 0;
            written += findAmong(text, 0, " \t", false) < text.size() ? 1 : 0;
            pos = end + 1;
        }
        if (withDigits > bound)
            fail(expectation() + "; the text has " + std::to_string(withDigits) + " lines with numbers.", std::nullopt);
        if (written > kPrintoutLines * bound)
            fail(expectation() + "; the text has " + std::to_string(written) + " lines, far more than any printout of "
                     "such a table.",
                 std::nullopt);
    }
};

} // namespace

TableText::TableText(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                     MatrixTextOptions options)
    : text(text), rows(rows), columns(columns), source(source), options(options)
{
    if (rows < 1 || columns < 1)
        throw BadArgumentException("A matrix needs at least one row and one column, not " + std::to_string(rows) + " by "
                                   + std::to_string(columns) + ".");
    TextBounds(*this).refuseFarTooManyRows();
    lines = splitTextLines(text, lineBound());
}

std::string plural(std::int64_t count, const char *singular, const char *pluralForm)
{
    return std::to_string(count) + " " + (count == 1 ? singular : pluralForm);
}

std::string_view TableStage::textOf(const std::vector<std::size_t> &cells) const
{
    if (cells.empty())
        return {};
    const Cell &first = cell(cells.front());
    const Cell &last = cell(cells.back());
    return m_text.substr(first.offset, last.offset + last.length - first.offset);
}

std::vector<std::size_t> TableStage::cellsOf(std::size_t index, std::size_t from, std::size_t to) const
{
    std::vector<std::size_t> cells;
    for (std::size_t k = from; k < to; ++k)
        cells.push_back(line(index).firstCell + k);
    return cells;
}

std::optional<std::size_t> TableStage::nearLine(std::size_t index, int step, bool overBlanks) const
{
    for (std::size_t i = index + std::size_t(step); i < m_lines.lines.size(); i += std::size_t(step))
        if (line(i).layout != LineLayout::Rule && (!overBlanks || line(i).layout != LineLayout::Blank))
            return i;
    return std::nullopt;
}

std::string TableStage::expectation() const
{
    if (m_options.lowerTriangle)
        return "Expected the lower triangle of a " + std::to_string(m_rows) + " \xC3\x97 " + std::to_string(m_columns)
            + " matrix (row 1 holds 1 number, row 2 holds 2, ...)";
    return "Expected " + plural(m_rows, "row", "rows") + " of " + plural(m_columns, "number", "numbers");
}

std::size_t TableStage::statisticNames(std::size_t index) const
{
    std::size_t count = 0;
    const TextLine &l = line(index);
    for (std::size_t k = 0; k < l.cellCount; ++k)
        for (std::size_t e = cell(l.firstCell + k).firstEntry; e < cell(l.firstCell + k).firstEntry + cell(l.firstCell + k).entryCount; ++e)
            count += isStatisticColumnName(entry(e).text) ? 1 : 0;
    return count;
}
