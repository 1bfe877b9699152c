#include "calc/matrix_text.h"

#include "calc/matrix_errors.h"
#include "calc/visible_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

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

// Fills `entries` with the entries of `line`; the vector is reused from line to line.
void splitEntries(std::string_view line, std::vector<std::string_view> &entries)
{
    entries.clear();
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (const std::size_t blank = blankLength(line, pos)) {
            pos += blank;
            continue;
        }
        std::size_t end = pos + 1;
        while (end < line.size() && blankLength(line, end) == 0)
            ++end;
        entries.push_back(line.substr(pos, end - pos));
        pos = end;
    }
}

std::string plural(std::int64_t count, const char *singular, const char *pluralForm)
{
    return std::to_string(count) + " " + (count == 1 ? singular : pluralForm);
}

std::string expectation(std::int64_t rows, std::int64_t columns)
{
    return "Expected " + plural(rows, "row", "rows") + " of " + plural(columns, "number", "numbers");
}

std::string describeEntry(std::int64_t line, std::size_t place, std::string_view entry)
{
    return "Entry " + std::to_string(place) + " of line " + std::to_string(line) + " (\""
        + visibleEntry(entry) + "\")";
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

std::vector<double> readMatrixText(std::string_view text, std::int64_t rows, std::int64_t columns)
{
    std::vector<double> values;
    std::vector<std::string_view> entries;
    std::int64_t rowsRead = 0;
    std::int64_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineEnd = text.find_first_of("\r\n", pos);
        const std::string_view line = text.substr(pos, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - pos);
        pos = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        if (lineEnd != std::string_view::npos && text[lineEnd] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        ++lineNumber;

        splitEntries(line, entries);
        if (entries.empty())
            continue;
        if (static_cast<std::int64_t>(entries.size()) != columns)
            throw RowColumnMismatch(expectation(rows, columns) + "; line " + std::to_string(lineNumber)
                                    + " has " + std::to_string(entries.size()) + ".");
        // A row past the expected count already makes the text wrong; the rest is only counted,
        // for the message, which costs a fraction of reading the numbers.
        if (rowsRead >= rows) {
            ++rowsRead;
            continue;
        }
        for (std::size_t place = 0; place < entries.size(); ++place) {
            double value = 0;
            switch (readNumber(entries[place], value)) {
            case ReadOutcome::Number:
                values.push_back(value);
                break;
            case ReadOutcome::NotANumber:
                throw BadEntryNumberException(describeEntry(lineNumber, place + 1, entries[place]) + " is not a number.");
            case ReadOutcome::OutOfRange:
                throw OverflowOrUnderflowException(describeEntry(lineNumber, place + 1, entries[place])
                                                   + " is not a finite number within the range of a double.");
            }
        }
        ++rowsRead;
    }
    if (rowsRead != rows)
        throw RowColumnMismatch(expectation(rows, columns) + "; the text has " + std::to_string(rowsRead) + ".");
    return values;
}

