#include "calc/matrix_text.h"

#include "calc/matrix_errors.h"
#include "calc/visible_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kTypographicMinus = "\xE2\x88\x92";

// Length of the blank (space, tab or no-break space) at `pos`, or 0.
std::size_t blankLength(std::string_view s, std::size_t pos)
{
    const char c = s[pos];
    if (c == ' ' || c == '\t')
        return 1;
    if (c == kNoBreakSpace[0] && s.compare(pos, kNoBreakSpace.size(), kNoBreakSpace) == 0)
        return kNoBreakSpace.size();
    return 0;
}

std::string plural(std::int64_t count, const char *singular, const char *pluralForm)
{
    return std::to_string(count) + " " + (count == 1 ? singular : pluralForm);
}


enum class ReadOutcome { Number, NotANumber, OutOfRange };

ReadOutcome readNumber(std::string_view entry, double &value)
{
    bool negative = false;
    if (!entry.empty() && (entry[0] == '+' || entry[0] == '-')) {
        negative = entry[0] == '-';
        entry.remove_prefix(1);
    } else if (entry.substr(0, kTypographicMinus.size()) == kTypographicMinus) {
        negative = true;
        entry.remove_prefix(kTypographicMinus.size());
    }
    if (entry.empty() || entry[0] == '+' || entry[0] == '-')
        return ReadOutcome::NotANumber;

    // A decimal comma is read as the point, but only in an entry without a point of its own.
    std::string withPoint;
    const std::size_t comma = entry.find(',');
    if (comma != std::string_view::npos) {
        if (entry.find('.') != std::string_view::npos || entry.find(',', comma + 1) != std::string_view::npos)
            return ReadOutcome::NotANumber;
        withPoint.assign(entry);
        withPoint[comma] = '.';
        entry = withPoint;
    }

    const char *end = entry.data() + entry.size();
    const auto [stop, error] = std::from_chars(entry.data(), end, value, std::chars_format::general);
    if (stop != end)
        return ReadOutcome::NotANumber;
    if (error == std::errc::result_out_of_range || (error == std::errc() && !std::isfinite(value)))
        return ReadOutcome::OutOfRange;
    if (error != std::errc())
        return ReadOutcome::NotANumber;
    if (negative)
        value = -value;
    return ReadOutcome::Number;
}

} // namespace

namespace {

// One entry of a line: its text and where it starts in the whole text.
struct Entry {
    std::string_view text;
    std::size_t offset;
};

std::string quoted(std::string_view text)
{
    return "\"" + visibleEntry(text) + "\"";
}

// Reads a matrix text line by line; see matrix_text.h for the rules.
class MatrixTextReader {
public:
    MatrixTextReader(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source)
        : m_text(text), m_rows(rows), m_columns(columns), m_source(source)
    {
    }

    MatrixText read()
    {
        std::size_t pos = 0;
        while (pos < m_text.size()) {
            const std::size_t lineEnd = m_text.find_first_of("\r\n", pos);
            const std::size_t end = lineEnd == std::string_view::npos ? m_text.size() : lineEnd;
            m_line = {m_text.substr(pos, end - pos), pos};
            pos = end == m_text.size() ? end : end + 1;
            if (end < m_text.size() && m_text[end] == '\r' && pos < m_text.size() && m_text[pos] == '\n')
                ++pos;
            ++m_lineNumber;
            readLine();
        }
        finish();
        return std::move(m_result);
    }

private:
    // The line being read, and where it starts in the whole text.
    struct Line {
        std::string_view text;
        std::size_t offset;
    };

    template <typename Failure>
    [[noreturn]] void fail(const std::string &message, std::optional<TextSpan> span) const
    {
        throw Failure(message, std::string(m_source), span);
    }

    TextSpan lineSpan() const { return {m_line.offset, m_line.text.size()}; }

    std::string expectation() const
    {
        return "Expected " + plural(m_rows, "row", "rows") + " of " + plural(m_columns, "number", "numbers");
    }

    std::string afterLabel(std::string_view label) const
    {
        return label.empty() ? "" : " after the label " + quoted(label);
    }

    // Splits `part` of the line at blanks, appending its entries.
    static void splitAtBlanks(std::string_view part, std::size_t offset, std::vector<Entry> &entries)
    {
        std::size_t pos = 0;
        while (pos < part.size()) {
            if (const std::size_t blank = blankLength(part, pos)) {
                pos += blank;
                continue;
            }
            std::size_t end = pos + 1;
            while (end < part.size() && blankLength(part, end) == 0)
                ++end;
            entries.push_back({part.substr(pos, end - pos), offset + pos});
            pos = end;
        }
    }

    static bool isNumber(std::string_view entry)
    {
        double value = 0;
        return readNumber(entry, value) != ReadOutcome::NotANumber;
    }

    // Text that starts as a number does, with a digit, or a point or comma and a digit, after an
    // optional sign: a mistyped number ("1,234.5", ".4" and a hidden character), never a label.
    static bool startsLikeANumber(std::string_view entry)
    {
        if (!entry.empty() && (entry[0] == '+' || entry[0] == '-'))
            entry.remove_prefix(1);
        else if (entry.substr(0, kTypographicMinus.size()) == kTypographicMinus)
            entry.remove_prefix(kTypographicMinus.size());
        const auto digit = [&](std::size_t i) { return i < entry.size() && entry[i] >= '0' && entry[i] <= '9'; };
        return digit(0) || (!entry.empty() && (entry[0] == '.' || entry[0] == ',') && digit(1));
    }

    static bool numeric(std::string_view entry) { return isNumber(entry) || startsLikeANumber(entry); }

    // The cell without the blanks around it.
    static Entry trimmed(std::string_view cell, std::size_t offset)
    {
        std::size_t begin = 0;
        while (begin < cell.size() && blankLength(cell, begin) > 0)
            begin += blankLength(cell, begin);
        std::size_t end = cell.size();
        for (;;) {
            if (end > begin && cell[end - 1] == ' ')
                end -= 1;
            else if (end >= begin + kNoBreakSpace.size() && cell.substr(end - kNoBreakSpace.size()) == kNoBreakSpace)
                end -= kNoBreakSpace.size();
            else
                break;
        }
        return {cell.substr(begin, end - begin), offset + begin};
    }

    void readLine()
    {
        m_entries.clear();
        Entry label{{}, 0};
        std::optional<std::size_t> emptyColumn;
        if (m_line.text.find('\t') != std::string_view::npos) {
            // Tab-separated: a cell is what lies between two tabs. The first may be a label of
            // several words ("Item 1"); the others hold numbers, a run of blanks inside a cell
            // separating two of them as anywhere else.
            std::size_t column = 0;
            std::size_t start = 0;
            bool any = false;
            while (start <= m_line.text.size()) {
                const std::size_t tab = std::min(m_line.text.find('\t', start), m_line.text.size());
                const Entry cell = trimmed(m_line.text.substr(start, tab - start), m_line.offset + start);
                ++column;
                if (cell.text.empty()) {
                    if (!emptyColumn)
                        emptyColumn = column;
                } else {
                    any = true;
                    if (column == 1 && !numeric(cell.text) && !allNumbers(cell))
                        label = cell;
                    else
                        splitAtBlanks(cell.text, cell.offset, m_entries);
                }
                start = tab + 1;
            }
            if (!any)
                return; // blanks only
        } else {
            splitAtBlanks(m_line.text, m_line.offset, m_entries);
            if (m_entries.empty())
                return;
            if (!numeric(m_entries.front().text)) {
                label = m_entries.front();
                m_entries.erase(m_entries.begin());
            }
        }

        // A line without a number (or what was meant to be one) is a title, a header or a footer.
        if (std::none_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return numeric(e.text); })) {
            if (!m_firstSkipped)
                m_firstSkipped = std::pair{m_lineNumber, std::string(label.text.empty() ? m_entries.front().text
                                                                                        : label.text)};
            return;
        }

        if (emptyColumn) {
            // A copied table's header starts with an empty corner cell (SPSS: "\t1\t2\t3"); it is
            // known to be one only when the first row turns out to start with a label.
            if (*emptyColumn == 1 && label.text.empty() && m_rowsRead == 0 && !m_pendingHeader && !m_candidate) {
                m_pendingHeader = PendingHeader{m_lineNumber, lineSpan()};
                return;
            }
            fail<RowColumnMismatch>("Line " + std::to_string(m_lineNumber) + ", column " + std::to_string(*emptyColumn)
                                        + " is empty: output programs often hide small loadings; enter them (0 if "
                                          "zero).",
                                    lineSpan());
        }
        if (m_pendingHeader) {
            if (label.text.empty()) {
                m_line = {m_text.substr(m_pendingHeader->span.offset, m_pendingHeader->span.length),
                          m_pendingHeader->span.offset};
                m_lineNumber = m_pendingHeader->lineNumber;
                fail<RowColumnMismatch>("Line " + std::to_string(m_lineNumber)
                                            + ", column 1 is empty: output programs often hide small loadings; "
                                              "enter them (0 if zero).",
                                        lineSpan());
            }
            m_pendingHeader.reset();
        }

        const auto count = static_cast<std::int64_t>(m_entries.size());
        if (m_candidate) // a second row: the one row of loadings was not one after all
            failCount(m_candidate->lineNumber, m_candidate->count, m_candidate->label, m_candidate->span);
        if (count != m_columns) {
            // Loadings printed as one row: f numbers on the only line where f rows of one are due.
            if (m_columns == 1 && m_rows > 1 && count == m_rows && m_rowsRead == 0) {
                m_candidate = Candidate{m_lineNumber, count, std::string(label.text), lineSpan(), m_entries};
                return;
            }
            failCount(m_lineNumber, count, std::string(label.text), lineSpan());
        }
        // A row past the expected count already makes the text wrong; the rest is only counted,
        // for the message, which costs a fraction of reading the numbers.
        if (m_rowsRead >= m_rows) {
            if (m_rowsRead == m_rows)
                m_firstExtraLine = m_lineNumber;
            ++m_rowsRead;
            return;
        }
        readNumbers(m_entries, label.text);
        m_result.labels.emplace_back(label.text);
        ++m_rowsRead;
    }

    bool allNumbers(const Entry &cell) const
    {
        std::vector<Entry> parts;
        splitAtBlanks(cell.text, cell.offset, parts);
        return !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const Entry &e) { return isNumber(e.text); });
    }

    [[noreturn]] void failCount(std::int64_t lineNumber, std::int64_t count, const std::string &label,
                                TextSpan span) const
    {
        fail<RowColumnMismatch>(expectation() + "; line " + std::to_string(lineNumber) + " has "
                                    + std::to_string(count) + afterLabel(label) + ".",
                                span);
    }

    void readNumbers(const std::vector<Entry> &entries, std::string_view label)
    {
        for (std::size_t place = 0; place < entries.size(); ++place) {
            const Entry &entry = entries[place];
            const std::string where = "Entry " + std::to_string(place + 1) + " of line " + std::to_string(m_lineNumber)
                + " (" + quoted(entry.text) + ")" + afterLabel(label);
            const TextSpan span{entry.offset, entry.text.size()};
            double value = 0;
            switch (readNumber(entry.text, value)) {
            case ReadOutcome::Number:
                m_result.values.push_back(value);
                break;
            case ReadOutcome::NotANumber:
                fail<BadEntryNumberException>(where + " is not a number.", span);
            case ReadOutcome::OutOfRange:
                fail<OverflowOrUnderflowException>(where + " is not a finite number within the range of a double.",
                                                   span);
            }
        }
    }

    void finish()
    {
        if (m_candidate && m_rowsRead == 0) {
            m_lineNumber = m_candidate->lineNumber;
            readNumbers(m_candidate->entries, m_candidate->label);
            m_result.labels.assign(static_cast<std::size_t>(m_rows), std::string());
            return;
        }
        if (m_rowsRead == m_rows)
            return;
        std::string message = expectation() + "; the text has " + std::to_string(m_rowsRead);
        if (m_rowsRead > m_rows)
            message += " (row " + std::to_string(m_rows + 1) + " is line " + std::to_string(m_firstExtraLine) + ")";
        message += ".";
        if (m_rowsRead < m_rows && m_firstSkipped)
            message += " Line " + std::to_string(m_firstSkipped->first) + " (" + quoted(m_firstSkipped->second)
                + ") holds no number and was skipped as a label.";
        fail<RowColumnMismatch>(message, std::nullopt);
    }

    struct PendingHeader {
        std::int64_t lineNumber;
        TextSpan span;
    };
    struct Candidate {
        std::int64_t lineNumber;
        std::int64_t count;
        std::string label;
        TextSpan span;
        std::vector<Entry> entries;
    };

    std::string_view m_text;
    std::int64_t m_rows;
    std::int64_t m_columns;
    std::string_view m_source;
    Line m_line{{}, 0};
    std::int64_t m_lineNumber = 0;
    std::int64_t m_rowsRead = 0;
    std::int64_t m_firstExtraLine = 0;
    std::vector<Entry> m_entries;
    std::optional<PendingHeader> m_pendingHeader;
    std::optional<Candidate> m_candidate;
    std::optional<std::pair<std::int64_t, std::string>> m_firstSkipped;
    MatrixText m_result;
};

} // namespace

MatrixText readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source)
{
    return MatrixTextReader(text, rows, columns, source).read();
}
