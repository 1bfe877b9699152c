#include "calc/matrix_text.h"

#include "calc/matrix_errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Code points that a text field shows as nothing or as blank space.
bool isInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C
        || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000
        || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB)
        || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Decodes one UTF-8 sequence at the start of `s`; nullopt for a byte that starts no valid one.
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
        return std::pair{char32_t(lead), std::size_t(1)};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return std::pair{c, length};
}

} // namespace

std::string visibleEntry(std::string_view entry)
{
    constexpr std::size_t kMaxShown = 40;
    std::string shown;
    std::size_t characters = 0;
    while (!entry.empty()) {
        if (characters == kMaxShown) {
            shown += "\xE2\x80\xA6"; // …
            break;
        }
        std::array<char, 16> buffer{};
        if (const auto decoded = decodeUtf8(entry)) {
            const auto [c, length] = *decoded;
            if (isInvisible(c)) {
                std::snprintf(buffer.data(), buffer.size(), "U+%04X", static_cast<unsigned>(c));
                shown += buffer.data();
            } else {
                shown += entry.substr(0, length);
            }
            entry.remove_prefix(length);
        } else {
            std::snprintf(buffer.data(), buffer.size(), "0x%02X", static_cast<unsigned char>(entry[0]));
            shown += buffer.data();
            entry.remove_prefix(1);
        }
        ++characters;
    }
    return shown;
}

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

std::string formatMatrixValue(double value)
{
    if (value == 0)
        return "0";
    // 15 significant digits, as mantissa digits and a decimal exponent: "d.dddddddddddddde+XX".
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 14);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    std::string text = negative ? "-" : "";
    if (exponent < -6 || exponent >= 15) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        text += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
        }
    }
    return text;
}
