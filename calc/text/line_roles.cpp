#include "calc/text/line_roles.h"

#include "calc/text/printout_names.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace {

// Digits, then nothing but marks of `ends` ("2:" after a caption's word).
bool digitsThen(std::string_view text, std::string_view ends)
{
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    return digits > 0 && text.find_first_not_of(ends, digits) == std::string_view::npos;
}

constexpr const char *kModelSummaryAdvice =
    "print the matrix of loadings instead, e.g. lavInspect(fit, \"std\")$lambda (first order) or $beta "
    "(second order).";

class LineRoleReader : protected TableStage {
public:
    explicit LineRoleReader(TableText &table) : TableStage(table), m_cut(table.lines) {}

    LineRoles read()
    {
        describeLines();
        findFactorNumbers();
        findHiddenRows();
        return {std::move(m_facts), m_labelled, std::move(m_hiddenRows), std::move(m_titlesBetweenTables)};
    }

private:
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

    LineKind kind(std::size_t index) const { return m_facts[index].kind; }

    void describeLines()
    {
        m_facts.assign(m_lines.lines.size(), LineFacts{});
        for (std::size_t i = 0; i < m_lines.lines.size(); ++i) {
            const TextLine &l = line(i);
            LineFacts &facts = m_facts[i];
            if (l.layout == LineLayout::Blank || l.layout == LineLayout::Console || l.layout == LineLayout::Rule)
                continue;
            // The label: the leading words, perhaps after the item's number ("1. I feel calm"), or a
            // separated line's first cell where it holds a word ("Item 1", "1. Sentences").
            const Cell &first = cell(l.firstCell);
            if (l.layout == LineLayout::Spaced) {
                const auto word = [&](std::size_t k) { return firstEntryOf(cell(l.firstCell + k)).kind == EntryKind::Word; };
                facts.lead = l.cellCount > 2 && isEnumeration(first) && word(1) ? 1 : 0;
                while (facts.lead < l.cellCount && word(facts.lead))
                    ++facts.lead;
            } else {
                for (std::size_t e = first.firstEntry; e < first.firstEntry + first.entryCount; ++e)
                    facts.lead = entry(e).kind == EntryKind::Word ? 1 : facts.lead;
            }
            if (facts.lead == 0 && first.entryCount > 0 && l.cellCount > 1)
                facts.weakLead = firstEntryOf(first).kind == EntryKind::Missing || firstEntryOf(first).kind == EntryKind::NotFinite;
            const bool numbers = l.numberCount > 0;
            facts.prose = numbers && isSentence(i);
            facts.kind = !numbers || facts.prose || namesCountedColumns(l) ? LineKind::Words
                : facts.lead > 0 && isSummaryRowName(labelOf(i)) ? LineKind::Summary
                                                                  : LineKind::Row;
            refuseModelSummary(i);
            if (facts.kind == LineKind::Row && l.layout == LineLayout::Spaced)
                facts.lead -= joinWords(m_cut.lines[i], facts.lead);
        }
        // In a table whose rows have labels, "NA", "Inf" or "NaN" first in a row is one too.
        m_labelled = std::any_of(m_facts.begin(), m_facts.end(), [](const LineFacts &f) { return f.kind == LineKind::Row && f.lead > 0; });
        for (LineFacts &facts : m_facts)
            if (m_labelled && facts.weakLead)
                facts.lead = 1;
    }

    // An item's number before its text: "12.".
    bool isEnumeration(const Cell &c) const
    {
        if (c.entryCount != 1)
            return false;
        const std::string_view t = firstEntryOf(c).text;
        return t.ends_with('.') && digitsThen(t.substr(0, t.size() - 1), "");
    }

    // Whether the line is a sentence that holds a number, as a title or footnote does: an
    // equation's "=" ("Note. N = 300.") or, after a number, a word ending in a full stop ("a.
    // Rotation converged in 5 iterations."); or a caption, its word and whole number first and no
    // number with decimals after them ("Table 2. Pattern matrix"). A row's label holds none.
    bool isSentence(std::size_t index) const
    {
        const TextLine &l = line(index);
        const std::size_t begin = cell(l.firstCell).firstEntry;
        const Cell &last = cell(l.firstCell + l.cellCount - 1);
        const std::size_t end = last.firstEntry + last.entryCount;
        bool afterNumber = false;
        bool decimals = false;
        for (std::size_t e = begin; e < end; ++e) {
            const Entry &x = entry(e);
            if (x.kind == EntryKind::Word && (x.text.ends_with('=') || (afterNumber && x.text.size() > 1 && x.text.ends_with('.'))))
                return true;
            afterNumber = afterNumber || x.kind == EntryKind::Number;
            decimals = decimals || (e > begin + 1 && x.kind == EntryKind::Number && x.text.find_first_of(".,") != std::string_view::npos);
        }
        return end - begin >= 2 && isCaptionWord(entry(begin).text) && digitsThen(entry(begin + 1).text, ".:") && !decimals;
    }

    // In a row, words one blank apart before its numbers are one cell: a name of several words
    // ("Four Letter Words"), which two blanks or more part from the next column. Returns by how
    // many cells the first `lead` shrank.
    std::size_t joinWords(TextLine &l, std::size_t lead)
    {
        const auto words = [&](const Cell &c) { return firstEntryOf(c).kind == EntryKind::Word; };
        // Words at the end of a line name statistics' columns ("h2 u2 com"), never a row.
        std::size_t end = l.cellCount;
        while (end > 0 && words(m_cut.cells[l.firstCell + end - 1]))
            --end;
        std::size_t kept = 0;
        std::size_t shrunk = 0;
        for (std::size_t k = 0; k < l.cellCount; ++k) {
            Cell &next = m_cut.cells[l.firstCell + k];
            Cell &last = m_cut.cells[l.firstCell + kept - (kept > 0 ? 1 : 0)];
            if (kept > 0 && k < end && words(last) && words(next) && next.column == last.endColumn + 1) {
                last.length = next.offset + next.length - last.offset;
                last.endColumn = next.endColumn;
                last.entryCount += next.entryCount;
                shrunk += k < lead ? 1 : 0;
            } else {
                m_cut.cells[l.firstCell + kept++] = next;
            }
        }
        l.cellCount = kept;
        return shrunk;
    }

    // Whether the line names columns by a word and their numbers ("Factor 1  Factor 2  Factor 3",
    // as SPSS, JASP, jamovi and papers print a header), perhaps after a corner name over the labels
    // ("Item") and with statistics after them.
    bool namesCountedColumns(const TextLine &l) const
    {
        if (l.truncated || l.entryCount < 4)
            return false;
        std::size_t first = cell(l.firstCell).firstEntry;
        const std::size_t end = cell(l.firstCell).firstEntry + l.entryCount;
        while (first + 2 < end && entry(first).kind == EntryKind::Word && entry(first + 1).kind == EntryKind::Word)
            ++first;
        if (end - first < 4)
            return false;
        // The numbers may go on from a later one: a block of a wrapped table begins at "Factor 5".
        const Entry &number = entry(first + 1);
        if (number.kind != EntryKind::Number || number.value < 1 || number.value > 99)
            return false;
        std::size_t i = 0;
        while (first + i + 1 < end && entry(first + i).kind == EntryKind::Word
               && entry(first + i + 1).text == std::to_string(std::size_t(number.value) + i / 2))
            i += 2;
        const bool statistics = std::all_of(m_lines.entries.begin() + std::ptrdiff_t(first + i),
                                            m_lines.entries.begin() + std::ptrdiff_t(end),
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
            if (kind(index) == LineKind::Words && isEstimationColumnName(text))
                statistics.push_back(text);
        }
        // One such name may head another table (the "pvalue" of a line of fit measures).
        if (statistics.size() >= 2)
            fail("Line " + lineNumber(index) + " names the columns of a model's estimates ("
                     + listed(statistics, [](std::string_view s) { return std::string(s); }, ", ", ", ")
                     + "), which list each loading on a line of its own with its statistics; " + kModelSummaryAdvice,
                 lineSpan(index));
    }

    // How many numbers k, k + 1, ... the line counts, after an optional "Factor", a corner name
    // (`corner`: "Item") or an empty corner, and before optional names of statistics
    // (`statistics`); 0 when it holds anything else.
    std::size_t factorNumbers(std::size_t index, bool corner, std::size_t &start, bool &statistics) const
    {
        const TextLine &l = line(index);
        const std::size_t lead = m_facts[index].lead;
        if (lead > 1 || (lead == 1 && !corner && !isFactorWord(firstCellOf(index))))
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
            if (kind(i) != LineKind::Row)
                continue;
            std::size_t start = 0;
            bool statistics = false;
            const auto next = nearLine(i, 1, true);
            // A corner name over rows with decimals: "Item" in "Item 1 2 3" (a paper's header), a
            // word without digits, unlike a row's label "V1".
            const bool corner = next && kind(*next) == LineKind::Row && decimals(*next) && labelShape(labelOf(i)).empty();
            const std::size_t count = factorNumbers(i, corner, start, statistics);
            if (count == 0)
                continue;
            const TextLine &l = line(i);
            const auto previous = nearLine(i, -1, true);
            const bool marked = m_facts[i].lead == 1 || statistics || (l.indented && l.layout != LineLayout::Spaced);
            if (next && kind(*next) == LineKind::Row) {
                const bool overLabels = m_facts[*next].lead > 0 || overRowNumbers(i, *next);
                // Under a title of names, only where they number the row's values: "1" under "MR1"
                // over "2 -0.75" is a row's label.
                const bool underNames = i > 0 && kind(i - 1) == LineKind::Words && !isFactorWord(labelOf(i - 1));
                const bool numbersEach = valueCount(*next) == count + statisticNames(i);
                if ((start == 1 || (l.indented && overLabels))
                    && (((count >= 2 || statistics) && (marked || overLabels)) || (l.indented && overLabels)
                        || (count >= 2 && decimals(*next) && (numbersEach || !underNames))))
                    m_facts[i].kind = LineKind::Numbers;
            } else if (previous && kind(*previous) == LineKind::Row && start == 1 && (count >= 2 || statistics)
                       && (marked || m_facts[*previous].lead > 0 || decimals(*previous))) {
                m_facts[i].kind = LineKind::Numbers;
            }
        }
    }

    // A line that holds only a label: one word where blanks separate, or a label and empty cells.
    bool loneLabel(std::size_t index) const
    {
        const TextLine &l = line(index);
        return kind(index) == LineKind::Words && !l.indented && (l.cellCount == 1 || l.layout != LineLayout::Spaced);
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
            if (kind(i) != LineKind::Row)
                continue;
            first = first.value_or(i);
            last = i;
            if (std::string shape = labelShape(labelOf(i)); !shape.empty())
                shapes.push_back(std::move(shape));
        }
        if (!first)
            return;
        std::size_t underRows = last + 1; // lone labels right under the last row, no empty line between
        while (underRows < m_facts.size() && loneLabel(underRows))
            ++underRows;
        std::vector<std::size_t> rowAbove(m_facts.size()); // the nearest row above each line, if `first` is above it
        std::vector<bool> repeats(m_facts.size());          // a row whose label a row above has
        std::unordered_set<std::string_view> labels;
        for (std::size_t i = *first; i < m_facts.size(); ++i) {
            if (i > *first)
                rowAbove[i] = kind(i - 1) == LineKind::Row ? i - 1 : rowAbove[i - 1];
            if (kind(i) == LineKind::Row && m_facts[i].lead > 0)
                repeats[i] = !labels.insert(leadingText(i)).second;
        }
        std::optional<std::size_t> rowBelow;
        std::vector<bool> among(m_facts.size());       // between two rows of one table
        std::vector<bool> twoTables(m_facts.size());   // between rows of two tables, not two blocks of one
        for (std::size_t i = last; i > *first; --i) {
            rowBelow = kind(i) == LineKind::Row ? std::optional(i) : rowBelow;
            if (kind(i) == LineKind::Row)
                continue;
            twoTables[i] = !partsOfOneTable(rowAbove[i], *rowBelow);
            among[i] = !twoTables[i] && !repeats[*rowBelow];
        }
        for (std::size_t i = 0; i < m_facts.size(); ++i) {
            const TextLine &l = line(i);
            if (kind(i) != LineKind::Words || m_facts[i].prose)
                continue;
            const bool emptyCells = l.layout != LineLayout::Spaced && l.cellCount > 1;
            if (emptyCells && firstCellOf(i).empty() && std::all_of(m_lines.cells.begin() + std::ptrdiff_t(l.firstCell),
                                                                     m_lines.cells.begin() + std::ptrdiff_t(l.firstCell + l.cellCount),
                                                                     [](const Cell &c) { return c.length == 0; })) {
                if (i + 1 == *first || (i > *first && i < last) || i == last + 1)
                    hide(i, "Line " + lineNumber(i)
                                 + " is a row of empty cells: output programs hide small loadings so; enter them (0 if "
                                   "zero).");
                continue;
            }
            if (l.indented || l.text.ends_with(':') || firstCellOf(i).ends_with(':'))
                continue;
            const bool lone = loneLabel(i);
            const std::string shape = labelShape(firstCellOf(i));
            const auto next = nearLine(i, 1, false);
            const auto previous = nearLine(i, -1, false);
            const bool underHeader = lone && next && kind(*next) == LineKind::Row && previous
                && (kind(*previous) == LineKind::Words || kind(*previous) == LineKind::Numbers);
            if ((i > last && i < underRows)
                || (lone && among[i]) // even where no row shows a label: all of them may be hidden
                || (m_labelled
                    && (among[i] || underHeader || (i > last && (l.trailingTabs || emptyCells))
                        || (lone && !shape.empty() && std::find(shapes.begin(), shapes.end(), shape) != shapes.end()))))
                hide(i, "Line " + lineNumber(i) + " (" + quoted(firstCellOf(i))
                            + ") holds a label but no number: the printout hides the row's values (loadings below a "
                              "cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.");
            else if (twoTables[i]) {
                TableRow title;
                title.line = i;
                title.fault = failure("Line " + lineNumber(i) + " (" + quoted(firstCellOf(i)) + ") is a title between two "
                                          + "tables, whose rows differ: paste the one that is meant.",
                                      lineSpan(i));
                m_titlesBetweenTables.push_back(std::move(title));
            }
        }
    }

    // Whether the rows on lines `above` and `below` may be parts of one table, a line between them
    // a row whose values the printout hides. Not where their labels are codes of different letters
    // ("V1" and "F1"); nor where the row below repeats a label above it (the caller tells), as the
    // next table does. (Rows laid out otherwise may still be one table, a paste mended by hand; and
    // a row without a label above labelled ones may be a header the printout's cutoff disguised.)
    bool partsOfOneTable(std::size_t above, std::size_t below) const
    {
        const auto letters = [&](std::size_t index) {
            const std::string shape = labelShape(labelOf(index));
            const bool code = shape.size() > 1 && shape.find('#') == shape.size() - 1
                && std::all_of(shape.begin(), shape.end() - 1, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            return code ? shape : std::string();
        };
        return letters(above).empty() || letters(below).empty() || letters(above) == letters(below);
    }

    // The row's text before its first number with decimals: its label with any whole number that
    // may yet join it ("Item 6").
    std::string_view leadingText(std::size_t index) const
    {
        const TextLine &l = line(index);
        const std::size_t begin = cell(l.firstCell).firstEntry;
        std::size_t end = begin;
        while (end < begin + l.entryCount
               && !(entry(end).kind == EntryKind::Number && entry(end).text.find_first_of(".,") != std::string_view::npos))
            ++end;
        if (end == begin)
            return {};
        const std::string_view first = entry(begin).text;
        const std::string_view last = entry(end - 1).text;
        return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
    }

    void hide(std::size_t index, const std::string &message)
    {
        m_facts[index].hidden = true;
        TableRow row;
        row.line = index;
        row.fault = failure(message, lineSpan(index));
        m_hiddenRows.push_back(std::move(row));
    }

    TextLines &m_cut; // the lines, whose cells joinWords joins
    std::vector<LineFacts> m_facts;
    bool m_labelled = false;
    std::vector<TableRow> m_hiddenRows;
    std::vector<TableRow> m_titlesBetweenTables;
};

} // namespace

LineRoles findLineRoles(TableText &table)
{
    return LineRoleReader(table).read();
}

std::string labelShape(std::string_view label)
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
