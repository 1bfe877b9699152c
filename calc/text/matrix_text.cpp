#include "calc/text/matrix_text.h"

#include "calc/text/matrix_errors.h"
#include "calc/text/printout_names.h"
#include "calc/text/table_columns.h"
#include "calc/text/text_lines.h"
#include "calc/text/utf8.h"
#include "calc/text/visible_text.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

// The reader follows docs/reading-tables.md step by step: the text is cut into lines, cells and
// entries (text_lines.cpp); each line is told by its own cells; runs of rows are blocks, each with
// the header above it and its columns (table_columns.cpp); the rows of every block, or else of the
// one block of the expected shape, are the table; the table is checked.

namespace {

std::string plural(std::int64_t count, const char *singular, const char *pluralForm)
{
    return std::to_string(count) + " " + (count == 1 ? singular : pluralForm);
}

std::string quoted(std::string_view text)
{
    return "\"" + visibleEntry(text) + "\"";
}

// "a, b and c", or with other separators.
template <typename Items, typename Show>
std::string listed(const Items &items, Show show, const char *separator = ", ", const char *last = " and ")
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? last : separator) + show(items[i]);
    return list;
}

// How many lines a printout may have for each line that a layout of its table could print: titles,
// notes, other tables and a console session around it.
constexpr std::int64_t kPrintoutLines = 16;

constexpr const char *kHiddenByCutoff = "the printout hides loadings below a cutoff; print them all, e.g. with cutoff = 0.";
constexpr const char *kHiddenInCells = "output programs often hide small loadings; enter them (0 if zero).";
constexpr const char *kModelSummaryAdvice =
    "print the matrix of loadings instead, e.g. lavInspect(fit, \"std\")$lambda (first order) or $beta "
    "(second order).";

// What a line is, told by its own cells (the factors' numbers also by the rows beside them).
enum class Kind : std::uint8_t {
    Skipped, // blank, a console line, a rule
    Words,   // no number: a title, a header, a footer, or a row whose values the printout hides
    Summary, // a line that sums the table's columns ("SS loadings"): never a row
    Numbers, // the factors' numbers ("1 2 3") right above or under the rows: a header
    Row,
};

struct LineFacts {
    Kind kind = Kind::Skipped;
    std::size_t lead = 0;  // leading cells that are the line's label
    bool weakLead = false; // begins with "NA", "Inf" or "NaN": a label in a labelled table
    bool hidden = false;   // a Words line that is a row whose values the printout hides
    bool prose = false;    // a Words line that holds a number in a sentence: a title's or footnote's
};

// A row as the table holds it: its label, and the entries of its values in order.
struct TableRow {
    std::size_t line = 0;
    std::vector<std::size_t> labelCells;
    std::vector<std::size_t> values; // indices into TextLines::entries
    std::size_t count = 0;           // its values, counted also past the bound of a very long line
    std::optional<RowColumnMismatch> fault;
};

class MatrixTextReader {
public:
    MatrixTextReader(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                     MatrixTextOptions options)
        : m_text(text), m_rows(rows), m_columns(columns), m_source(source), m_options(options)
    {
    }

    MatrixText read()
    {
        if (m_rows < 1 || m_columns < 1)
            throw BadArgumentException("A matrix needs at least one row and one column, not " + std::to_string(m_rows)
                                       + " by " + std::to_string(m_columns) + ".");
        refuseFarTooManyRows();
        m_lines = splitTextLines(m_text, static_cast<std::size_t>(std::max(m_rows, m_columns)) * 2 + 256);
        describeLines();
        findFactorNumbers();
        findHiddenRows();
        std::vector<TableBlock> blocks = findBlocks();
        MatrixText result;
        try {
            result = readTable(blocks, 0, m_lines.lines.size());
        } catch (const MatrixException &) {
            auto one = oneBlockOfTheShape(blocks);
            if (!one)
                throw;
            result = std::move(*one);
        }
        noteSentences(result);
        return result;
    }

private:
    template <typename Failure = RowColumnMismatch>
    [[noreturn]] void fail(const std::string &message, std::optional<TextSpan> span) const
    {
        throw Failure(message, std::string(m_source), span);
    }

    RowColumnMismatch failure(const std::string &message, std::optional<TextSpan> span) const
    {
        return RowColumnMismatch(message, std::string(m_source), span);
    }

    const TextLine &line(std::size_t index) const { return m_lines.lines[index]; }
    const Cell &cell(std::size_t index) const { return m_lines.cells[index]; }
    const Entry &entry(std::size_t index) const { return m_lines.entries[index]; }
    const Entry &firstEntryOf(const Cell &c) const { return m_lines.entries[c.firstEntry]; }
    TextSpan lineSpan(std::size_t index) const { return {line(index).offset, line(index).text.size()}; }
    std::string lineNumber(std::size_t index) const { return std::to_string(line(index).number); }
    Kind kind(std::size_t index) const { return m_facts[index].kind; }

    // The text from the first to the last of `cells`, as it stands in the line.
    std::string_view textOf(const std::vector<std::size_t> &cells) const
    {
        if (cells.empty())
            return {};
        const Cell &first = cell(cells.front());
        const Cell &last = cell(cells.back());
        return m_text.substr(first.offset, last.offset + last.length - first.offset);
    }

    std::vector<std::size_t> cellsOf(std::size_t index, std::size_t from, std::size_t to) const
    {
        std::vector<std::size_t> cells;
        for (std::size_t k = from; k < to; ++k)
            cells.push_back(line(index).firstCell + k);
        return cells;
    }

    std::string_view labelOf(std::size_t index) const { return textOf(cellsOf(index, 0, m_facts[index].lead)); }
    std::string_view firstCellOf(std::size_t index) const { return textOf(cellsOf(index, 0, 1)); }

    // The entries of a line after its label, in order, each with a callback; stops when it returns true.
    template <typename Visit>
    bool anyValue(std::size_t index, Visit visit) const
    {
        const TextLine &l = line(index);
        for (std::size_t k = m_facts[index].lead; k < l.cellCount; ++k) {
            const Cell &c = cell(l.firstCell + k);
            for (std::size_t e = c.firstEntry; e < c.firstEntry + c.entryCount; ++e)
                if (visit(entry(e)))
                    return true;
        }
        return false;
    }

    // The next line after `index` (or the one before, `step` -1) that is not a rule nor, where
    // `overBlanks`, blank.
    std::optional<std::size_t> nearLine(std::size_t index, int step, bool overBlanks) const
    {
        for (std::size_t i = index + std::size_t(step); i < m_lines.lines.size(); i += std::size_t(step))
            if (line(i).layout != LineLayout::Rule && (!overBlanks || line(i).layout != LineLayout::Blank))
                return i;
        return std::nullopt;
    }

    std::string expectation() const
    {
        if (m_options.lowerTriangle)
            return "Expected the lower triangle of a " + std::to_string(m_rows) + " \xC3\x97 " + std::to_string(m_columns)
                + " matrix (row 1 holds 1 number, row 2 holds 2, ...)";
        return "Expected " + plural(m_rows, "row", "rows") + " of " + plural(m_columns, "number", "numbers");
    }

    // How many values row `index` (from 0) holds.
    std::int64_t valuesOfRow(std::size_t index) const
    {
        return m_options.lowerTriangle ? std::min(std::int64_t(index) + 1, m_columns) : m_columns;
    }

    static std::string afterLabel(std::string_view label)
    {
        return label.empty() ? "" : " after the label " + quoted(label);
    }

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

    // ---- Lines: each told by its own cells.

    void describeLines()
    {
        m_facts.assign(m_lines.lines.size(), LineFacts{});
        for (std::size_t i = 0; i < m_lines.lines.size(); ++i) {
            const TextLine &l = line(i);
            LineFacts &facts = m_facts[i];
            if (l.layout == LineLayout::Blank || l.layout == LineLayout::Console || l.layout == LineLayout::Rule)
                continue;
            // The label: the leading words, or a separated line's first cell where it holds a word
            // ("Item 1", "1. Sentences").
            const Cell &first = cell(l.firstCell);
            if (l.layout == LineLayout::Spaced) {
                while (facts.lead < l.cellCount && firstEntryOf(cell(l.firstCell + facts.lead)).kind == EntryKind::Word)
                    ++facts.lead;
            } else {
                for (std::size_t e = first.firstEntry; e < first.firstEntry + first.entryCount; ++e)
                    facts.lead = entry(e).kind == EntryKind::Word ? 1 : facts.lead;
            }
            if (facts.lead == 0 && first.entryCount > 0 && l.cellCount > 1)
                facts.weakLead = firstEntryOf(first).kind == EntryKind::Missing || firstEntryOf(first).kind == EntryKind::NotFinite;
            const bool numbers = l.numberCount > 0;
            facts.prose = numbers && isSentence(i);
            facts.kind = !numbers || facts.prose || namesCountedColumns(l) ? Kind::Words
                : facts.lead > 0 && isSummaryRowName(labelOf(i)) ? Kind::Summary
                                                                  : Kind::Row;
            refuseModelSummary(i);
            if (facts.kind == Kind::Row && l.layout == LineLayout::Spaced)
                facts.lead -= joinWords(m_lines.lines[i], facts.lead);
        }
        // In a table whose rows have labels, "NA", "Inf" or "NaN" first in a row is one too.
        m_labelled = std::any_of(m_facts.begin(), m_facts.end(), [](const LineFacts &f) { return f.kind == Kind::Row && f.lead > 0; });
        for (LineFacts &facts : m_facts)
            if (m_labelled && facts.weakLead)
                facts.lead = 1;
    }

    // Whether the line is a sentence that holds a number, as a title or footnote does: an
    // equation's "=" ("Note. N = 300.") or, after a number, a word ending in a full stop ("a.
    // Rotation converged in 5 iterations."). A row's label holds neither.
    bool isSentence(std::size_t index) const
    {
        const TextLine &l = line(index);
        const std::size_t begin = cell(l.firstCell).firstEntry;
        const Cell &last = cell(l.firstCell + l.cellCount - 1);
        bool afterNumber = false;
        for (std::size_t e = begin; e < last.firstEntry + last.entryCount; ++e) {
            const Entry &x = entry(e);
            if (x.kind == EntryKind::Word && (x.text.ends_with('=') || (afterNumber && x.text.size() > 1 && x.text.ends_with('.'))))
                return true;
            afterNumber = afterNumber || x.kind == EntryKind::Number;
        }
        return false;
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

    // In a row, words one blank apart before its numbers are one cell: a name of several words
    // ("Four Letter Words"), which two blanks or more part from the next column. Returns by how
    // many cells the first `lead` shrank.
    std::size_t joinWords(TextLine &l, std::size_t lead)
    {
        const auto words = [&](const Cell &c) { return firstEntryOf(c).kind == EntryKind::Word; };
        // Words at the end of a line name statistics' columns ("h2 u2 com"), never a row.
        std::size_t end = l.cellCount;
        while (end > 0 && words(m_lines.cells[l.firstCell + end - 1]))
            --end;
        std::size_t kept = 0;
        std::size_t shrunk = 0;
        for (std::size_t k = 0; k < l.cellCount; ++k) {
            Cell &next = m_lines.cells[l.firstCell + k];
            Cell &last = m_lines.cells[l.firstCell + kept - (kept > 0 ? 1 : 0)];
            if (kept > 0 && k < end && words(last) && words(next) && next.column == last.endColumn + 1) {
                last.length = next.offset + next.length - last.offset;
                last.endColumn = next.endColumn;
                last.entryCount += next.entryCount;
                shrunk += k < lead ? 1 : 0;
            } else {
                m_lines.cells[l.firstCell + kept++] = next;
            }
        }
        l.cellCount = kept;
        return shrunk;
    }

    // Whether the line names columns by a word and their numbers ("Factor 1  Factor 2  Factor 3",
    // as SPSS, JASP, jamovi and papers print a header), perhaps with statistics after them.
    bool namesCountedColumns(const TextLine &l) const
    {
        if (l.truncated || l.entryCount < 4)
            return false;
        const std::size_t first = cell(l.firstCell).firstEntry;
        // The numbers may go on from a later one: a block of a wrapped table begins at "Factor 5".
        const Entry &number = entry(first + 1);
        if (number.kind != EntryKind::Number || number.value < 1 || number.value > 99)
            return false;
        std::size_t i = 0;
        while (i + 1 < l.entryCount && entry(first + i).kind == EntryKind::Word
               && entry(first + i + 1).text == std::to_string(std::size_t(number.value) + i / 2))
            i += 2;
        const bool statistics = std::all_of(m_lines.entries.begin() + std::ptrdiff_t(first + i),
                                            m_lines.entries.begin() + std::ptrdiff_t(first + l.entryCount),
                                            [](const Entry &e) { return isStatisticColumnName(e.text); });
        return i >= 4 && statistics;
    }

    // A model's estimates table lists each loading on a line of its own with its standard error,
    // z and p: reading it as rows of loadings would mix them up.
    void refuseModelSummary(std::size_t index) const
    {
        const TextLine &l = line(index);
        std::vector<std::string_view> statistics;
        const std::size_t begin = cell(l.firstCell).firstEntry;
        const Cell &last = cell(l.firstCell + l.cellCount - 1);
        for (std::size_t e = begin; e < last.firstEntry + last.entryCount; ++e) {
            const std::string_view text = entry(e).text;
            if (text == "=~" || text == "~~")
                fail("Line " + lineNumber(index) + " (" + quoted(l.text) + ") is model syntax: the text is a model's "
                         + "summary, which lists each loading on a line of its own with its statistics; "
                         + kModelSummaryAdvice,
                     lineSpan(index));
            if (kind(index) == Kind::Words && isEstimationColumnName(text))
                statistics.push_back(text);
        }
        // One such name may head another table (the "pvalue" of a line of fit measures).
        if (statistics.size() >= 2)
            fail("Line " + lineNumber(index) + " names the columns of a model's estimates ("
                     + listed(statistics, [](std::string_view s) { return std::string(s); }, ", ", ", ")
                     + "), which list each loading on a line of its own with its statistics; " + kModelSummaryAdvice,
                 lineSpan(index));
    }

    // How many numbers k, k + 1, ... the line counts, after an optional "Factor" or an empty corner
    // and before optional names of statistics (`statistics`); 0 when it holds anything else.
    std::size_t factorNumbers(std::size_t index, std::size_t &start, bool &statistics) const
    {
        const TextLine &l = line(index);
        const std::size_t lead = m_facts[index].lead;
        if (lead > 1 || (lead == 1 && !isFactorWord(firstCellOf(index))))
            return 0;
        std::size_t expected = 0;
        for (std::size_t k = lead; k < l.cellCount; ++k) {
            const Cell &c = cell(l.firstCell + k);
            for (std::size_t e = c.firstEntry; e < c.firstEntry + c.entryCount; ++e) {
                const Entry &number = entry(e);
                if (expected == 0) {
                    if (number.kind != EntryKind::Number || number.value < 1 || number.value > 99)
                        return 0;
                    start = expected = static_cast<std::size_t>(number.value);
                }
                statistics = statistics || (expected > start && isStatisticColumnName(number.text));
                if (statistics ? !isStatisticColumnName(number.text)
                               : number.kind != EntryKind::Number || number.value != double(expected)
                                   || number.text.find_first_not_of("0123456789") != std::string_view::npos)
                    return 0;
                expected += statistics ? 0 : 1;
            }
        }
        return expected == 0 ? 0 : expected - start;
    }

    bool decimals(std::size_t row) const
    {
        return anyValue(row, [](const Entry &e) {
            return e.kind == EntryKind::Number && e.text.find_first_of(".,") != std::string_view::npos;
        });
    }

    std::size_t valueCount(std::size_t index) const
    {
        std::size_t count = 0;
        anyValue(index, [&](const Entry &) { return ++count, false; });
        return count;
    }

    std::size_t statisticNames(std::size_t index) const
    {
        std::size_t count = 0;
        const TextLine &l = line(index);
        for (std::size_t k = 0; k < l.cellCount; ++k)
            for (std::size_t e = cell(l.firstCell + k).firstEntry; e < cell(l.firstCell + k).firstEntry + cell(l.firstCell + k).entryCount; ++e)
                count += isStatisticColumnName(entry(e).text) ? 1 : 0;
        return count;
    }

    // Whether `header` stands over rows numbered from 1, as R prints a matrix whose rows and
    // columns are named by numbers: the row's "1" under the header's corner.
    bool overRowNumbers(std::size_t header, std::size_t row) const
    {
        const TextLine &above = line(header);
        const TextLine &below = line(row);
        if (above.layout != below.layout || !above.indented)
            return false;
        const Cell &first = cell(below.firstCell);
        if (first.entryCount != 1 || firstEntryOf(first).text != "1")
            return false;
        // Between tabs or bars the header's empty corner stands over it; in blanks it lies left.
        return above.layout != LineLayout::Spaced || first.endColumn <= cell(above.firstCell).column;
    }

    // A line of the factors' numbers ("1 2 3", after an optional "Factor" or an empty corner, perhaps
    // with statistics' names after them) right above the rows, or right under them, is a header:
    // where it says so (a word, the statistics, an empty corner), over labelled rows, or beside rows
    // printed with decimals. Over rows without labels and without decimals, "1 2" over "3 4" is a
    // matrix; a lone "1" is a header only as SPSS prints it, indented over labelled rows.
    void findFactorNumbers()
    {
        for (std::size_t i = 0; i < m_facts.size(); ++i) {
            if (kind(i) != Kind::Row)
                continue;
            std::size_t start = 0;
            bool statistics = false;
            const std::size_t count = factorNumbers(i, start, statistics);
            if (count == 0)
                continue;
            const TextLine &l = line(i);
            const auto next = nearLine(i, 1, true);
            const auto previous = nearLine(i, -1, true);
            const bool marked = m_facts[i].lead == 1 || statistics || (l.indented && l.layout != LineLayout::Spaced);
            if (next && kind(*next) == Kind::Row) {
                const bool overLabels = m_facts[*next].lead > 0 || overRowNumbers(i, *next);
                // Under a title of names, only where they number the row's values: "1" under "MR1"
                // over "2 -0.75" is a row's label.
                const bool underNames = i > 0 && kind(i - 1) == Kind::Words && !isFactorWord(labelOf(i - 1));
                const bool numbersEach = valueCount(*next) == count + statisticNames(i);
                if ((start == 1 || (l.indented && overLabels))
                    && (((count >= 2 || statistics) && (marked || overLabels)) || (l.indented && overLabels)
                        || (count >= 2 && decimals(*next) && (numbersEach || !underNames))))
                    m_facts[i].kind = Kind::Numbers;
            } else if (previous && kind(*previous) == Kind::Row && start == 1 && (count >= 2 || statistics)
                       && (marked || m_facts[*previous].lead > 0 || decimals(*previous))) {
                m_facts[i].kind = Kind::Numbers;
            }
        }
    }

    // The label with each run of digits as '#' and without blanks: "F1" and "F5" have one shape,
    // "Item 1" and "Item10" too, "Sentences" none.
    static std::string shapeOf(std::string_view label)
    {
        std::string shape;
        bool digits = false;
        for (char c : label) {
            if (c == ' ' || c == '\t')
                continue;
            const bool digit = c >= '0' && c <= '9';
            if (!digit || !digits)
                shape += digit ? '#' : c;
            digits = digit;
        }
        return shape.find('#') == std::string::npos ? std::string() : shape;
    }

    // A line that holds only a label: one word where blanks separate, or a label and empty cells.
    bool loneLabel(std::size_t index) const
    {
        const TextLine &l = line(index);
        return kind(index) == Kind::Words && !l.indented && (l.cellCount == 1 || l.layout != LineLayout::Spaced);
    }

    // A line without numbers is a row whose values the printout hides where it stands in the table:
    // among the rows, right under them, between the header and the rows, after them ending in empty
    // cells, or anywhere shaped like the rows' labels ("F5" under "F1" ... "F4"). Never a line that
    // ends in a colon or whose first word does ("Loadings:", "Extraction Method: ..."), nor an
    // indented one (headers over labelled rows are indented).
    void findHiddenRows()
    {
        std::optional<std::size_t> first;
        std::size_t last = 0;
        std::vector<std::string> shapes;
        for (std::size_t i = 0; i < m_facts.size(); ++i) {
            if (kind(i) != Kind::Row)
                continue;
            first = first.value_or(i);
            last = i;
            if (std::string shape = shapeOf(labelOf(i)); !shape.empty())
                shapes.push_back(std::move(shape));
        }
        if (!first)
            return;
        std::size_t underRows = last + 1; // lone labels right under the last row, no empty line between
        while (underRows < m_facts.size() && loneLabel(underRows))
            ++underRows;
        for (std::size_t i = 0; i < m_facts.size(); ++i) {
            const TextLine &l = line(i);
            if (kind(i) != Kind::Words || m_facts[i].prose)
                continue;
            const bool among = i > *first && i < last;
            const bool emptyCells = l.layout != LineLayout::Spaced && l.cellCount > 1;
            if (emptyCells && firstCellOf(i).empty() && std::all_of(m_lines.cells.begin() + std::ptrdiff_t(l.firstCell),
                                                                     m_lines.cells.begin() + std::ptrdiff_t(l.firstCell + l.cellCount),
                                                                     [](const Cell &c) { return c.length == 0; })) {
                if (i + 1 == *first || among || i == last + 1)
                    hide(i, "Line " + lineNumber(i)
                                 + " is a row of empty cells: output programs hide small loadings so; enter them (0 if "
                                   "zero).");
                continue;
            }
            if (l.indented || l.text.ends_with(':') || firstCellOf(i).ends_with(':'))
                continue;
            const bool lone = loneLabel(i);
            const std::string shape = shapeOf(firstCellOf(i));
            const auto next = nearLine(i, 1, false);
            const auto previous = nearLine(i, -1, false);
            const bool underHeader = lone && next && kind(*next) == Kind::Row && previous
                && (kind(*previous) == Kind::Words || kind(*previous) == Kind::Numbers);
            if ((i > last && i < underRows)
                || (m_labelled
                    && (among || underHeader || (i > last && (l.trailingTabs || emptyCells))
                        || (lone && !shape.empty() && std::find(shapes.begin(), shapes.end(), shape) != shapes.end()))))
                hide(i, "Line " + lineNumber(i) + " (" + quoted(firstCellOf(i))
                            + ") holds a label but no number: the printout hides the row's values (loadings below a "
                              "cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.");
        }
    }

    void hide(std::size_t index, const std::string &message)
    {
        m_facts[index].hidden = true;
        TableRow row;
        row.line = index;
        row.fault = failure(message, lineSpan(index));
        m_hiddenRows.push_back(std::move(row));
    }

    // ---- Blocks: runs of rows of one layout, each with its header and its columns.

    std::vector<TableBlock> findBlocks() const
    {
        std::vector<TableBlock> blocks;
        std::optional<std::size_t> previous;
        for (std::size_t i = 0; i < m_facts.size(); ++i) {
            if (kind(i) != Kind::Row)
                continue;
            // Summary lines among the rows do not part them.
            const bool adjacent = previous && line(*previous).layout == line(i).layout
                && std::all_of(m_facts.begin() + std::ptrdiff_t(*previous) + 1, m_facts.begin() + std::ptrdiff_t(i),
                               [](const LineFacts &f) { return f.kind == Kind::Summary; });
            if (!adjacent) {
                TableBlock block;
                // The header: the line above, across rules, summary lines ("Sum" printed under the
                // header) and rows whose values are hidden. A line of more names than any table has
                // columns is a title, whatever its length; so is a sentence.
                std::size_t above = i;
                while (above > 0
                       && (line(above - 1).layout == LineLayout::Rule || kind(above - 1) == Kind::Summary
                           || m_facts[above - 1].hidden))
                    --above;
                if (above > 0 && !line(above - 1).truncated && !m_facts[above - 1].prose
                    && (kind(above - 1) == Kind::Words || kind(above - 1) == Kind::Numbers)) {
                    block.headerLine = above - 1;
                    if (kind(above - 1) == Kind::Numbers)
                        block.headerWords = m_facts[above - 1].lead;
                }
                blocks.push_back(std::move(block));
            }
            blocks.back().rowLines.push_back(i);
            blocks.back().leads.push_back(m_facts[i].lead);
            previous = i;
        }
        std::size_t rowsBefore = 0;
        for (TableBlock &block : blocks) {
            block.rowsBefore = rowsBefore;
            placeColumns(m_lines, block);
            rowsBefore += block.rows.size();
        }
        // A table that R printed in blocks of columns, each repeating the row names, is one block.
        std::vector<TableBlock> joined;
        std::size_t lastRowLine = 0; // of the block last placed, joined or not
        for (TableBlock &block : blocks) {
            const bool continuing = !joined.empty() && continues(joined.back(), lastRowLine, block);
            lastRowLine = block.rowLines.back();
            for (PlacedRow &row : block.rows)
                row.cellLines.assign(row.cells.size(), row.line);
            if (continuing)
                joinSideBySide(joined.back(), block);
            else
                joined.push_back(std::move(block));
        }
        return joined;
    }

    // Whether `next` continues `block` to the right, as R prints a wide table in blocks of
    // columns: it follows right after the block's last row, under a header of other names, with as
    // many rows.
    bool continues(const TableBlock &block, std::size_t lastRowLine, const TableBlock &next) const
    {
        if (!block.named || !next.named || !next.headerLine || block.rows.size() != next.rows.size()
            || nearLine(lastRowLine, 1, false) != next.headerLine)
            return false;
        for (const TableColumn &column : next.columns)
            for (const TableColumn &other : block.columns)
                if (column.name == other.name)
                    return false;
        return true;
    }

    // ---- The table: the rows of the blocks between lines `from` and `to`, and the rows hidden there.

    MatrixText readTable(const std::vector<TableBlock> &blocks, std::size_t from, std::size_t to) const
    {
        std::vector<TableRow> rows;
        std::vector<std::string> notes;
        for (const TableBlock &block : blocks)
            if (block.rowLines.front() >= from && block.rowLines.back() < to)
                takeRows(block, rows, notes);
        joinWrappedVector(rows);
        for (const TableRow &hidden : m_hiddenRows)
            if (hidden.line + 1 >= from && hidden.line <= to)
                rows.push_back(hidden);
        std::stable_sort(rows.begin(), rows.end(), [](const TableRow &a, const TableRow &b) { return a.line < b.line; });
        MatrixText result = check(rows);
        result.notes.insert(result.notes.begin(), notes.begin(), notes.end());
        return result;
    }

    // The rows of `block` go on to the right with those of `next`, whose labels must be the same.
    void joinSideBySide(TableBlock &into, const TableBlock &block) const
    {
        for (std::size_t r = 0; r < into.rows.size(); ++r) {
            if (textOf(into.rows[r].labelCells) != textOf(block.rows[r].labelCells))
                fail("Lines " + lineNumber(*into.headerLine) + " and " + lineNumber(*block.headerLine)
                         + " head two blocks of one table, but their rows differ: line " + lineNumber(into.rows[r].line)
                         + " has " + quoted(textOf(into.rows[r].labelCells)) + " where line "
                         + lineNumber(block.rows[r].line) + " has " + quoted(textOf(block.rows[r].labelCells))
                         + ". Paste one table, or print it in one block (e.g. options(width = 200) in R).",
                     lineSpan(block.rows[r].line));
            auto &cells = into.rows[r].cells;
            cells.insert(cells.end(), block.rows[r].cells.begin(), block.rows[r].cells.end());
            into.rows[r].cellLines.insert(into.rows[r].cellLines.end(), block.rows[r].cells.size(), block.rows[r].line);
        }
        into.columns.insert(into.columns.end(), block.columns.begin(), block.columns.end());
    }

    // Where the text as a whole is no table of the shape, the one block of rows that is (factanal's
    // loadings under its uniquenesses): the rest is context. Refused when more than one is, for
    // either may be meant. Only a labelled block whose labels no other block shares: blocks with
    // the same labels are parts of one table (wrapped, or broken by a line). Where none is, but one
    // such block has the rows expected, what is wrong with it says most.
    std::optional<MatrixText> oneBlockOfTheShape(const std::vector<TableBlock> &blocks) const
    {
        if (blocks.size() < 2)
            return std::nullopt;
        std::vector<std::pair<std::string_view, std::size_t>> labels; // sorted: a shared label lies beside itself
        for (std::size_t b = 0; b < blocks.size(); ++b)
            for (const PlacedRow &row : blocks[b].rows)
                labels.emplace_back(textOf(row.labelCells), b);
        std::sort(labels.begin(), labels.end());
        std::vector<bool> eligible(blocks.size(), true);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const auto sharedWith = [&](std::size_t j) { return labels[j].first == labels[i].first && labels[j].second != labels[i].second; };
            if (labels[i].first.empty() || (i > 0 && sharedWith(i - 1)) || (i + 1 < labels.size() && sharedWith(i + 1)))
                eligible[labels[i].second] = false;
        }
        std::optional<MatrixText> found;
        std::pair<std::size_t, std::size_t> foundLines;
        std::vector<std::exception_ptr> closest; // the failures of blocks of the rows expected
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // Nor a block right under another's rows: the two are parts of one table.
            const auto above = nearLine(blocks[b].rowLines.front(), -1, false);
            if (!eligible[b] || (above && kind(*above) == Kind::Row))
                continue;
            const std::size_t first = blocks[b].rowLines.front();
            const std::size_t last = blocks[b].rowLines.back();
            std::optional<MatrixText> read;
            try {
                read = readTable(blocks, first, last + 1);
            } catch (const MatrixException &) {
                if (std::int64_t(blocks[b].rows.size()) == m_rows)
                    closest.push_back(std::current_exception());
                continue;
            }
            if (found)
                fail(expectation() + "; lines " + lineNumber(foundLines.first) + " to " + lineNumber(foundLines.second)
                         + " and lines " + lineNumber(first) + " to " + lineNumber(last)
                         + " each hold such a table: paste the one that is meant.",
                     std::nullopt);
            found = std::move(read);
            foundLines = {first, last};
        }
        if (!found && closest.size() == 1)
            std::rethrow_exception(closest.front());
        if (found)
            found->notes.push_back("Lines " + lineNumber(foundLines.first) + " to " + lineNumber(foundLines.second)
                                   + " were read as the table; the other lines with numbers were set aside.");
        return found;
    }

    // The rows of a block with the values of its factor columns: where a header names the
    // columns, those that are not statistics; otherwise every column.
    void takeRows(const TableBlock &block, std::vector<TableRow> &rows, std::vector<std::string> &notes) const
    {
        if (block.headerLine && !block.named) {
            // A header that numbers the factors or names statistics but does not stand over the
            // numbers leaves no way to tell which numbers are the loadings.
            if (kind(*block.headerLine) == Kind::Numbers)
                fail("Line " + lineNumber(*block.headerLine) + " (" + quoted(line(*block.headerLine).text)
                         + ") numbers the factors' columns but does not stand over the numbers of the rows below it: "
                         + "print the table again, or paste it without that line.",
                     lineSpan(*block.headerLine));
            if (statisticNames(*block.headerLine) > 0)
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
        const std::vector<std::size_t> valueColumns = factorColumns(block, notes);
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
                row.count = l.numberCount;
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
        // together: h2, u2 and com), it is one.
        const auto named = std::count_if(names.begin(), names.end(), [](std::string_view n) { return !n.empty(); });
        if (setAside.size() == 1 && !values.empty() && named == m_columns) {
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
        const bool oneRowOfLoadings = m_columns == 1 && m_rows > 1 && block.rows.size() == 1 && factors == m_rows;
        if (factors != m_columns && !oneRowOfLoadings) {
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
        if (l.layout != LineLayout::Spaced)
            return failure(where + " is empty: " + kHiddenInCells, lineSpan(lineIndex));
        TextSpan span = lineSpan(lineIndex);
        if (column)
            if (const auto stretch = bytesOf(l, block.columns[*column].begin, block.columns[*column].end))
                span = *stretch;
        return failure(where + " is empty: " + kHiddenByCutoff, span);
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

    // ---- The checks, then the numbers.

    MatrixText check(const std::vector<TableRow> &rows) const
    {
        MatrixText result;
        // Loadings printed as one row: `rows` numbers on the only row, where `rows` rows of one are
        // due. Not where a whole number leads decimals: "Item 1 -0.43" or "2 0.59" is one row.
        if (m_columns == 1 && m_rows > 1 && rows.size() == 1 && !rows.front().fault
            && std::int64_t(rows.front().count) == m_rows && !wholeNumberFirst(rows.front())) {
            readNumbers(rows.front(), result);
            result.labels.assign(static_cast<std::size_t>(m_rows), std::string());
            return result;
        }

        checkLabels(rows);
        refuseNumberTakenFromLabel(rows);
        refuseRepeatedLabels(rows);
        refuseRowNumbersAsValues(rows);
        refuseRowNumberJoinedToValue(rows);
        refuseEmptyLineInColumn(rows);
        std::int64_t rowsRead = 0;
        for (const TableRow &row : rows) {
            if (row.fault)
                throw *row.fault;
            const std::string_view label = textOf(row.labelCells);
            if (std::int64_t(row.count) != valuesOfRow(std::size_t(rowsRead)))
                fail(expectation() + "; line " + lineNumber(row.line) + " has " + std::to_string(row.count)
                         + afterLabel(label) + ".",
                     lineSpan(row.line));
            // A row past the expected count already makes the text wrong; the rest is only counted.
            if (rowsRead < m_rows) {
                readNumbers(row, result);
                result.labels.emplace_back(unquoted(label));
            }
            ++rowsRead;
        }
        if (rowsRead == m_rows) {
            if (m_options.lowerTriangle)
                mirrorLowerTriangle(result);
            return result;
        }
        std::string message = expectation() + "; the text has " + std::to_string(rowsRead);
        if (rowsRead > m_rows)
            message += " (row " + std::to_string(m_rows + 1) + " is line "
                + lineNumber(rows[static_cast<std::size_t>(m_rows)].line) + ")";
        fail(message + "." + (rowsRead < m_rows ? skippedLines() : ""), std::nullopt);
    }

    // The lower triangle, read row by row, as the whole square matrix.
    void mirrorLowerTriangle(MatrixText &result) const
    {
        const auto n = static_cast<std::size_t>(m_columns);
        std::vector<double> values(n * n);
        std::vector<TextSpan> spans(result.spans.empty() ? 0 : n * n);
        std::size_t at = 0;
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t c = 0; c <= r; ++c, ++at) {
                values[r * n + c] = values[c * n + r] = result.values[at];
                if (!spans.empty())
                    spans[r * n + c] = spans[c * n + r] = result.spans[at];
            }
        }
        result.values = std::move(values);
        result.spans = std::move(spans);
    }

    // Whether the row's first value is a whole number, and numbers with decimals follow; or the
    // row counts 1, 2, 3 ...: numbers of rows or columns, not loadings.
    bool wholeNumberFirst(const TableRow &row) const
    {
        if (row.values.size() < 2)
            return false;
        bool counts = true;
        for (std::size_t i = 0; i < row.values.size(); ++i)
            counts = counts && entry(row.values[i]).text == std::to_string(i + 1);
        const std::string_view first = entry(row.values.front()).text;
        return counts
            || (first.find_first_not_of("0123456789") == std::string_view::npos
                && std::any_of(row.values.begin() + 1, row.values.end(), [&](std::size_t e) {
                       return entry(e).text.find_first_of(".,") != std::string_view::npos;
                   }));
    }

    // Where rows are missing, the lines that were set aside may be the reason.
    std::string skippedLines() const
    {
        std::vector<std::size_t> skipped;
        for (std::size_t i = 0; i < m_facts.size(); ++i)
            if (kind(i) == Kind::Words || kind(i) == Kind::Summary || kind(i) == Kind::Numbers)
                skipped.push_back(i);
        if (skipped.empty())
            return {};
        // Without any row, the reason is a line whose numbers run into each other at a comma or
        // semicolon ("V1,0.5,0.3" in a text of records with different counts of fields).
        const auto numberAfterSeparator = [](std::string_view text) {
            for (std::size_t k = 0; k + 1 < text.size(); ++k)
                if ((text[k] == ',' || text[k] == ';') && holdsDigit(text.substr(k + 1, 1)))
                    return true;
            return false;
        };
        if (std::none_of(m_facts.begin(), m_facts.end(), [](const LineFacts &f) { return f.kind == Kind::Row; }))
            for (std::size_t i : skipped)
                if (!m_facts[i].prose && numberAfterSeparator(line(i).text))
                    return " Line " + lineNumber(i) + " (" + quoted(line(i).text) + ") holds no number that stands apart: "
                        + "separate the numbers by blanks or tabs, or by commas or semicolons, as many on "
                        + "every line.";
        if (skipped.size() == 1) {
            const std::size_t i = skipped.front();
            const std::string shown = " Line " + lineNumber(i) + " (" + quoted(textOf(cellsOf(i, 0, line(i).cellCount))) + ")";
            if (kind(i) == Kind::Numbers)
                return shown + " was taken for the numbers of the columns over the rows.";
            if (kind(i) == Kind::Summary)
                return shown + " was skipped as a summary line under the table.";
            const bool afterRows = std::any_of(m_facts.begin(), m_facts.begin() + std::ptrdiff_t(i),
                                               [](const LineFacts &f) { return f.kind == Kind::Row; });
            return shown + " holds no number and was skipped as a " + (afterRows ? "footer." : "title or header.");
        }
        constexpr std::size_t kShown = 6;
        std::vector<std::string> roles;
        for (std::size_t k = 0; k < skipped.size() && k < kShown; ++k)
            roles.push_back((k == 0 ? "Line " : "line ") + lineNumber(skipped[k]) + (k == 0 ? " was skipped" : "") + " as "
                            + roleOf(skipped[k]));
        if (skipped.size() > kShown)
            roles.back() += ", \xE2\x80\xA6";
        return " " + listed(roles, [](const std::string &r) { return r; }) + ".";
    }

    // What a skipped line is, by where it stands: before the rows a title, or the header right
    // above them; among them a heading; after them a footer.
    std::string roleOf(std::size_t index) const
    {
        if (kind(index) == Kind::Numbers)
            return "the factors' numbers";
        if (kind(index) == Kind::Summary)
            return "a summary";
        const auto isRow = [](const LineFacts &f) { return f.kind == Kind::Row; };
        const bool before = std::any_of(m_facts.begin() + std::ptrdiff_t(index), m_facts.end(), isRow);
        const bool after = std::any_of(m_facts.begin(), m_facts.begin() + std::ptrdiff_t(index), isRow);
        const auto next = nearLine(index, 1, true);
        if (after)
            return before ? "a heading" : "a footer";
        return next && (kind(*next) == Kind::Row || kind(*next) == Kind::Numbers) ? "the header" : "a title";
    }

    // Every row has a label, or none has: a lone row of the other kind is named.
    void checkLabels(const std::vector<TableRow> &rows) const
    {
        std::size_t labelled = 0;
        for (const TableRow &row : rows)
            labelled += row.labelCells.empty() ? 0 : 1;
        if (labelled == 0 || labelled == rows.size())
            return;
        // The fewer kind is the odd one out; on a tie, the first row sets the rule.
        const bool withLabels = labelled * 2 > rows.size() || (labelled * 2 == rows.size() && !rows.front().labelCells.empty());
        const auto rule = std::find_if(rows.begin(), rows.end(), [&](const TableRow &r) { return r.labelCells.empty() != withLabels; });
        const auto odd = std::find_if(rows.begin(), rows.end(), [&](const TableRow &r) { return r.labelCells.empty() == withLabels; });
        if (odd->fault)
            throw *odd->fault;
        if (withLabels)
            fail("Line " + lineNumber(odd->line) + " has no label, though line " + lineNumber(rule->line) + " begins with one ("
                     + quoted(textOf(rule->labelCells)) + "): give every row a label, or none.",
                 lineSpan(odd->line));
        fail("Line " + lineNumber(odd->line) + " begins with a label (" + quoted(textOf(odd->labelCells)) + "), though line "
                 + lineNumber(rule->line) + " has none: give every row a label, or none.",
             lineSpan(odd->line));
    }

    // Rows that begin with their numbers 1, 2, 3 ... before loadings with decimals, or hold nothing
    // else, show the rows' numbers, not loadings: the count of numbers fits only because something
    // else is missing.
    void refuseRowNumbersAsValues(const std::vector<TableRow> &rows) const
    {
        if (rows.size() < 2)
            return;
        bool decimals = false;
        bool alone = true; // a column of nothing but the numbers 1 to N: no loadings are 2, 3 ...
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const TableRow &row = rows[r];
            if (row.fault || row.values.empty() || entry(row.values.front()).text != std::to_string(r + 1))
                return;
            for (std::size_t e : row.values)
                decimals = decimals || entry(e).text.find_first_of(".,") != std::string_view::npos;
            alone = alone && row.values.size() == 1;
        }
        if (decimals || alone)
            fail("Lines " + lineNumber(rows.front().line) + " to " + lineNumber(rows.back().line) + " begin with their numbers 1 to "
                     + std::to_string(rows.size()) + ", which count the rows and are no loadings: a row then holds "
                     + std::to_string(rows.front().count - 1) + " loadings. Show every column (no loading hidden), "
                     + "or delete the numbers.",
                 std::nullopt);
    }

    // Where every other row begins with its number (1, 2, 3 ...), a row that begins with its number
    // run into a fraction ("10.74" on row 1) lost the blank between the two: read as it stands, the
    // rows' numbers would be taken for loadings.
    void refuseRowNumberJoinedToValue(const std::vector<TableRow> &rows) const
    {
        std::optional<std::size_t> joined;
        bool numbered = false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].fault || !rows[r].labelCells.empty() || rows[r].values.empty())
                return;
            const std::string number = std::to_string(r + 1);
            const std::string_view first = entry(rows[r].values.front()).text;
            const std::string_view rest = first.substr(std::min(number.size(), first.size()));
            if (first == number)
                numbered = true;
            else if (first.starts_with(number) && (rest.starts_with("0.") || rest.starts_with(".")))
                joined = joined.value_or(r);
            else
                return;
        }
        if (numbered && joined)
            fail("Line " + lineNumber(rows[*joined].line) + " begins with " + quoted(entry(rows[*joined].values.front()).text)
                     + " where the other rows begin with their numbers: a lost blank has joined the row's number "
                     + std::to_string(*joined + 1) + " to its first value. Put the blank back, or delete the rows' numbers.",
                 lineSpan(rows[*joined].line));
    }

    // A column of numbers copied from a spreadsheet leaves an empty line where a cell is empty,
    // so an empty line among the rows of one unlabelled column, or under its header, is a value
    // missing; unless empty lines part every row alike (the paragraphs of a text area).
    void refuseEmptyLineInColumn(const std::vector<TableRow> &rows) const
    {
        if (m_columns != 1 || rows.size() < 2 || !rows.front().labelCells.empty())
            return;
        const auto blanksAbove = [&](std::size_t index) {
            std::size_t blanks = 0;
            while (index > blanks && line(index - blanks - 1).layout == LineLayout::Blank)
                ++blanks;
            return blanks;
        };
        std::vector<std::size_t> gaps; // the empty lines above each row
        for (const TableRow &row : rows)
            gaps.push_back(blanksAbove(row.line));
        // Above the first row only under a header: "MR1", an empty cell, then the values.
        const std::size_t above = rows.front().line - gaps.front();
        const bool underHeader = above > 0 && (kind(above - 1) == Kind::Words || kind(above - 1) == Kind::Numbers);
        const std::size_t spacing = *std::min_element(gaps.begin() + 1, gaps.end());
        for (std::size_t r = underHeader ? 0 : 1; r < rows.size(); ++r)
            if (gaps[r] > spacing) {
                const std::size_t empty = rows[r].line - gaps[r] + spacing;
                fail("Line " + lineNumber(empty)
                         + " is empty among the rows: a spreadsheet copies an empty cell so; enter the value (0 if zero).",
                     lineSpan(empty));
            }
    }

    // Where the rows' labels end in their numbers ("Item 2"), a row whose label lacks it but whose
    // first value is the number ("Item" and 1) is such a row with a value missing, not a row of
    // full values.
    void refuseNumberTakenFromLabel(const std::vector<TableRow> &rows) const
    {
        std::vector<std::string> shapes;
        for (const TableRow &row : rows)
            if (std::string shape = shapeOf(textOf(row.labelCells)); !shape.empty())
                shapes.push_back(std::move(shape));
        if (shapes.empty())
            return;
        for (const TableRow &row : rows) {
            if (row.fault || row.labelCells.empty() || row.values.empty() || !shapeOf(textOf(row.labelCells)).empty())
                continue;
            const std::string_view first = entry(row.values.front()).text;
            const std::string joined = std::string(textOf(row.labelCells)) + " " + std::string(first);
            if (first.find_first_not_of("0123456789") == std::string_view::npos
                && std::find(shapes.begin(), shapes.end(), shapeOf(joined)) != shapes.end())
                fail("Line " + lineNumber(row.line) + " begins with " + quoted(joined)
                         + " as the other rows begin with their labels, but then holds " + std::to_string(row.values.size() - 1)
                         + " numbers: the printout hides a loading; print them all, e.g. with cutoff = 0.",
                     lineSpan(row.line));
        }
    }

    // A label given twice is a line copied twice, or two rows one cannot tell apart.
    void refuseRepeatedLabels(const std::vector<TableRow> &rows) const
    {
        std::vector<std::pair<std::string_view, std::size_t>> seen;
        for (const TableRow &row : rows)
            if (!row.labelCells.empty() && !row.fault)
                seen.emplace_back(textOf(row.labelCells), row.line);
        std::stable_sort(seen.begin(), seen.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::optional<std::size_t> repeated; // the earliest repetition in the text, as an index into `seen`
        for (std::size_t i = 1; i < seen.size(); ++i)
            if (seen[i].first == seen[i - 1].first && (!repeated || seen[i].second < seen[*repeated].second))
                repeated = i;
        if (repeated)
            fail("Line " + lineNumber(seen[*repeated].second) + " repeats the label " + quoted(seen[*repeated].first)
                     + " of line " + lineNumber(seen[*repeated - 1].second) + ": give each row once.",
                 lineSpan(seen[*repeated].second));
    }

    // A label that R's write.table quoted reads without its quotes.
    static std::string unquoted(std::string_view label)
    {
        if (label.size() >= 2 && label.front() == '"' && label.back() == '"')
            label = label.substr(1, label.size() - 2);
        return std::string(label);
    }

    void readNumbers(const TableRow &row, MatrixText &result) const
    {
        const std::string_view label = textOf(row.labelCells);
        for (std::size_t place = 0; place < row.values.size(); ++place) {
            const Entry &value = entry(row.values[place]);
            const std::string where = "Entry " + std::to_string(place + 1) + " of line " + lineNumber(row.line) + " ("
                + quoted(value.text) + ")" + afterLabel(label);
            const TextSpan span{value.offset, value.text.size()};
            switch (value.kind) {
            case EntryKind::Number:
                result.values.push_back(value.value);
                if (m_options.spans)
                    result.spans.push_back(span);
                break;
            case EntryKind::Missing:
                fail<BadEntryNumberException>(where + " is not a number: the program did not show this value; enter it.", span);
            case EntryKind::NotFinite:
                fail<OverflowOrUnderflowException>(where + " is not a finite number within the range of a double.", span);
            case EntryKind::Malformed:
            case EntryKind::Word:
                fail<BadEntryNumberException>(where + " is not a number.", span);
            }
        }
    }

    std::string_view m_text;
    std::int64_t m_rows;
    std::int64_t m_columns;
    std::string_view m_source;
    MatrixTextOptions m_options;
    TextLines m_lines;
    std::vector<LineFacts> m_facts;
    bool m_labelled = false;
    std::vector<TableRow> m_hiddenRows;
};

} // namespace

MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                          MatrixTextOptions options)
{
    return MatrixTextReader(text, rows, columns, source, options).read();
}
