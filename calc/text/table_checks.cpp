#include "calc/text/table_checks.h"

#include <algorithm>
#include <utility>

namespace {

class TableChecker : protected RoledStage {
public:
    TableChecker(const TableText &table, const LineRoles &roles) : RoledStage(table, roles) {}

    MatrixText check(const std::vector<TableRow> &rows) const
    {
        MatrixText result;
        // Loadings printed as one row; not where a whole number leads decimals: "Item 1 -0.43" or
        // "2 0.59" is one row.
        if (loadingsAsOneRow(rows.size(), rows.empty() ? 0 : std::int64_t(rows.front().count)) && !rows.front().fault
            && !line(rows.front().line).truncated && !wholeNumberFirst(rows.front())) {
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

private:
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
            if (kind(i) == LineKind::Words || kind(i) == LineKind::Summary || kind(i) == LineKind::Numbers)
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
        if (std::none_of(m_facts.begin(), m_facts.end(), [](const LineFacts &f) { return f.kind == LineKind::Row; }))
            for (std::size_t i : skipped)
                if (!m_facts[i].prose && numberAfterSeparator(line(i).text))
                    return " Line " + lineNumber(i) + " (" + quoted(line(i).text) + ") holds no number that stands apart: "
                        + "separate the numbers by blanks or tabs, or by commas or semicolons, as many on "
                        + "every line.";
        if (skipped.size() == 1) {
            const std::size_t i = skipped.front();
            const std::string shown = " Line " + lineNumber(i) + " (" + quoted(textOf(cellsOf(i, 0, line(i).cellCount))) + ")";
            if (kind(i) == LineKind::Numbers)
                return shown + " was taken for the numbers of the columns over the rows.";
            if (kind(i) == LineKind::Summary)
                return shown + " was skipped as a summary line under the table.";
            const bool afterRows = std::any_of(m_facts.begin(), m_facts.begin() + std::ptrdiff_t(i),
                                               [](const LineFacts &f) { return f.kind == LineKind::Row; });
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
        if (kind(index) == LineKind::Numbers)
            return "the factors' numbers";
        if (kind(index) == LineKind::Summary)
            return "a summary";
        const auto isRow = [](const LineFacts &f) { return f.kind == LineKind::Row; };
        const bool before = std::any_of(m_facts.begin() + std::ptrdiff_t(index), m_facts.end(), isRow);
        const bool after = std::any_of(m_facts.begin(), m_facts.begin() + std::ptrdiff_t(index), isRow);
        const auto next = nearLine(index, 1, true);
        if (after)
            return before ? "a heading" : "a footer";
        return next && (kind(*next) == LineKind::Row || kind(*next) == LineKind::Numbers) ? "the header" : "a title";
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
        const bool underHeader = above > 0 && (kind(above - 1) == LineKind::Words || kind(above - 1) == LineKind::Numbers);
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
            if (std::string shape = labelShape(textOf(row.labelCells)); !shape.empty())
                shapes.push_back(std::move(shape));
        if (shapes.empty())
            return;
        for (const TableRow &row : rows) {
            if (row.fault || row.labelCells.empty() || row.values.empty() || !labelShape(textOf(row.labelCells)).empty())
                continue;
            const std::string_view first = entry(row.values.front()).text;
            const std::string joined = std::string(textOf(row.labelCells)) + " " + std::string(first);
            if (first.find_first_not_of("0123456789") == std::string_view::npos
                && std::find(shapes.begin(), shapes.end(), labelShape(joined)) != shapes.end())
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
};

} // namespace

MatrixText checkTable(const TableText &table, const LineRoles &roles, const std::vector<TableRow> &rows)
{
    return TableChecker(table, roles).check(rows);
}
