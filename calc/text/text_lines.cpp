#include "calc/text/text_lines.h"

#include "calc/text/decimal_number.h"
#include "calc/text/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kTypographicMinus = "\xE2\x88\x92";
constexpr std::string_view kDagger = "\xE2\x80\xA0";       // U+2020
constexpr std::string_view kDoubleDagger = "\xE2\x80\xA1"; // U+2021

// Marks that programs print in place of a value they do not show (a point: lavaan's small
// loadings, SAS's and Stata's missing values).
constexpr std::array<std::string_view, 10> kMissingMarks = {"NA", "<NA>", "N/A", "n/a", "NULL", "--", "---", ".",
                                                            "\xE2\x80\x94" /* — */, "\xE2\x80\x93" /* – */};

// Length of the blank (space, tab or no-break space) at `pos`, or 0.
std::size_t blankLength(std::string_view s, std::size_t pos)
{
    const char c = s[pos];
    if (c == ' ' || c == '\t' || c == '\f') // a form feed parts the pages of pdftotext's output
        return 1;
    if (c == kNoBreakSpace[0] && s.compare(pos, kNoBreakSpace.size(), kNoBreakSpace) == 0)
        return kNoBreakSpace.size();
    return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view withoutSign(std::string_view entry, bool &negative)
{
    negative = false;
    if (!entry.empty() && (entry[0] == '+' || entry[0] == '-')) {
        negative = entry[0] == '-';
        entry.remove_prefix(1);
    } else if (entry.substr(0, kTypographicMinus.size()) == kTypographicMinus) {
        negative = true;
        entry.remove_prefix(kTypographicMinus.size());
    }
    return entry;
}

// Text that starts as a number does, with a digit, or a point or comma and a digit, after an
// optional sign: a mistyped number ("1,234.5", ".4" and a hidden character), never a label.
bool startsLikeANumber(std::string_view entry)
{
    bool negative = false;
    entry = withoutSign(entry, negative);
    return (!entry.empty() && isDigit(entry[0]))
        || (entry.size() > 1 && (entry[0] == '.' || entry[0] == ',') && isDigit(entry[1]));
}

// Screen columns of `text`, a part of one line.
int widthOf(std::string_view text)
{
    int width = 0;
    while (!text.empty()) {
        if (static_cast<unsigned char>(text[0]) < 0x80) {
            ++width;
            text.remove_prefix(1);
        } else if (const auto decoded = decodeUtf8(text)) {
            width += displayWidth(decoded->first);
            text.remove_prefix(decoded->second);
        } else {
            ++width;
            text.remove_prefix(1);
        }
    }
    return width;
}

// Builds the lines, cells and entries; one object per text.
class LineSplitter {
public:
    LineSplitter(std::string_view text, std::size_t entryBound) : m_text(text), m_bound(entryBound) {}

    TextLines split()
    {
        m_tabsSeparate = tabsSeparateCells();
        m_recordSeparator = recordSeparator();
        std::size_t pos = 0;
        std::int64_t number = 0;
        bool afterPrompt = false;
        LineEnds ends(m_text);
        while (pos < m_text.size()) {
            const std::size_t end = ends.from(pos);
            TextLine line;
            line.number = ++number;
            line.offset = pos;
            line.text = m_text.substr(pos, end - pos);
            pos = end == m_text.size() ? end : end + 1;
            if (end < m_text.size() && m_text[end] == '\r' && pos < m_text.size() && m_text[pos] == '\n')
                ++pos;
            layOut(line, afterPrompt);
            afterPrompt = line.layout == LineLayout::Console && !line.text.empty()
                && (line.text[0] == '>' || line.text[0] == '+');
            m_lines.lines.push_back(line);
        }
        return std::move(m_lines);
    }

private:
    void layOut(TextLine &line, bool afterPrompt)
    {
        line.firstCell = m_lines.cells.size();
        const std::string_view text = line.text;
        std::size_t end = text.size();
        // Blanks at the end hold nothing; a tab among them still says the line was a row of cells.
        while (end > 0) {
            if (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\f') {
                line.trailingTabs = line.trailingTabs || text[end - 1] == '\t';
                --end;
            } else if (end >= kNoBreakSpace.size() && text.substr(end - kNoBreakSpace.size(), kNoBreakSpace.size()) == kNoBreakSpace) {
                end -= kNoBreakSpace.size();
            } else {
                break;
            }
        }
        const std::string_view content = text.substr(0, end);
        std::size_t start = 0;
        while (start < content.size() && blankLength(content, start) > 0)
            start += blankLength(content, start);
        if (start == content.size()) {
            // Tabs alone are a row of empty cells where tabs separate cells; else blanks.
            if (line.trailingTabs && m_tabsSeparate) {
                line.layout = LineLayout::Tabbed;
                line.indented = true;
                splitCells(line, text.substr(0, text.find_last_of('\t') + 1), 0, '\t');
                return;
            }
            line.layout = LineLayout::Blank;
            line.trailingTabs = false;
            return;
        }
        line.indented = start > 0;
        const std::string_view rest = content.substr(start);
        if ((rest[0] == '>' && (rest.size() == 1 || rest[1] == ' ') && start == 0)
            || (afterPrompt && rest[0] == '+' && rest.size() > 1 && rest[1] == ' ' && start == 0)
            || (rest[0] == '#' && (rest.size() == 1 || rest[1] == ' ')) || rest[0] == '\\' || rest[0] == '%'
            || rest.starts_with("```")) {
            line.layout = LineLayout::Console;
            return;
        }
        if (content.ends_with("\\\\") && content.find('&') != std::string_view::npos) {
            // A LaTeX table's row (xtable, knitr's latex): cells between ampersands.
            line.layout = LineLayout::Piped;
            splitCells(line, content.substr(0, content.size() - 2), 0, '&');
            line.indented = m_lines.cells[line.firstCell].length == 0;
            return;
        }
        if (isRule(rest) || rest == "|") {
            line.layout = LineLayout::Rule;
            return;
        }
        if (rest[0] == '|') {
            line.layout = LineLayout::Piped;
            splitCells(line, content, start + 1, '|');
            line.indented = m_lines.cells[line.firstCell].length == 0;
        } else if (m_recordSeparator && findSeparator(content, 0, m_recordSeparator) < content.size()) {
            line.layout = LineLayout::Tabbed;
            splitCells(line, content, 0, m_recordSeparator);
            line.indented = m_lines.cells[line.firstCell].length == 0;
        } else if (content.find('\t') != std::string_view::npos || (line.trailingTabs && m_tabsSeparate)) {
            line.layout = LineLayout::Tabbed;
            splitCells(line, content, 0, '\t');
            line.indented = m_lines.cells[line.firstCell].length == 0;
        } else {
            line.layout = LineLayout::Spaced;
            splitWords(line, content);
        }
        if (line.layout != LineLayout::Tabbed && isTypeRow(line)) {
            line.layout = LineLayout::Rule;
            line.cellCount = 0;
        }
    }

    // Whether some line has a tab between two entries: then a tab at a line's end closes a cell
    // too ("Item 2\t" is a label and an empty cell); otherwise it is only a blank.
    bool tabsSeparateCells() const
    {
        std::size_t pos = 0;
        LineEnds ends(m_text);
        while ((pos = m_text.find('\t', pos)) != std::string_view::npos) {
            const std::size_t lineEnd = ends.from(pos);
            if (findAmong(m_text.substr(0, lineEnd), pos, " \t", false) < lineEnd)
                return true;
            pos = lineEnd;
        }
        return false;
    }

    // The separator of a text of CSV records (R's write.csv and write.csv2, a spreadsheet's or
    // pandas' CSV), or 0. Every line that holds a digit must hold it outside quotes and no tab; a
    // semicolon is never part of a number, but a comma may be a decimal comma ("0,83"), so commas
    // separate only where every such line has as many and some field is no run of digits.
    char recordSeparator() const
    {
        bool semicolons = true;
        bool commas = true;
        bool notDigits = false; // a field that a decimal comma could not have split
        std::optional<std::size_t> fields;
        std::size_t pos = 0;
        LineEnds ends(m_text);
        while (pos < m_text.size() && (semicolons || commas)) {
            const std::size_t end = ends.from(pos);
            const std::string_view line = m_text.substr(pos, end - pos);
            pos = end + 1;
            if (!holdsDigit(line))
                continue;
            if (line.find('\t') != std::string_view::npos)
                return 0;
            semicolons = semicolons && findSeparator(line, 0, ';') < line.size();
            std::size_t count = 0;
            for (std::size_t start = 0;; ++count) {
                const std::size_t stop = findSeparator(line, start, ',');
                const std::string_view field = line.substr(start, stop - start);
                const std::size_t first = field.find_first_not_of(' ');
                const std::size_t last = field.find_last_not_of(' ');
                // Blanks between a field's entries: text separated by blanks, with decimal commas.
                if (first != std::string_view::npos && field[first] != '"' && field.substr(first, last - first).find(' ') != std::string_view::npos)
                    commas = false;
                notDigits = notDigits || first == std::string_view::npos || field.find_first_not_of("0123456789 ") != std::string_view::npos;
                // Three digits after a digit and a comma: a thousands separator ("1,234.5").
                if (count > 0 && start >= 2 && isDigit(line[start - 2]) && field.size() >= 3
                    && field.find_first_not_of("0123456789") >= 3 && (field.size() == 3 || field[3] == '.'))
                    commas = false;
                if (stop == line.size())
                    break;
                start = stop + 1;
            }
            commas = commas && count > 0 && (!fields || *fields == count);
            fields = count;
        }
        if (!fields)
            return 0;
        return semicolons ? ';' : commas && notDigits ? ',' : 0;
    }

    // Where the next `separator` outside double quotes lies in `text`, from `start`; its size if none.
    static std::size_t findSeparator(std::string_view text, std::size_t start, char separator)
    {
        bool quoted = false;
        for (std::size_t i = start; i < text.size(); ++i) {
            if (text[i] == '"')
                quoted = !quoted;
            else if (text[i] == separator && !quoted)
                return i;
        }
        return text.size();
    }

    // A rule under a header ("-----  -----", "|:---|---:|", "=====") holds no letter or digit.
    static bool isRule(std::string_view text)
    {
        int marks = 0;
        for (char c : text) {
            if (c == '-' || c == '=' || c == '_')
                ++marks;
            else if (c != ' ' && c != '\t' && c != '|' && c != ':' && c != '+')
                return false;
        }
        return marks >= 3;
    }

    // tibble's line of column types: every entry is like "<dbl>".
    bool isTypeRow(const TextLine &line) const
    {
        if (line.cellCount == 0)
            return false;
        for (std::size_t i = line.firstCell; i < line.firstCell + line.cellCount; ++i) {
            const Cell &cell = m_lines.cells[i];
            const std::string_view text = m_text.substr(cell.offset, cell.length);
            if (text.size() < 3 || text.front() != '<' || text.back() != '>')
                return false;
        }
        return true;
    }

    // Cells between separators, from `from` (past a leading bar); a markdown row's closing bar
    // ends it.
    void splitCells(TextLine &line, std::string_view content, std::size_t from, char separator)
    {
        if (separator == '|' && content.back() == '|')
            content.remove_suffix(1);
        std::size_t start = from;
        int column = widthOf(content.substr(0, from)); // of `start`, kept as the cells go, so that a
                                                        // line's columns cost time in its length
        const bool record = separator == ',' || separator == ';';
        for (;;) {
            const std::size_t stop = record ? findSeparator(content, start, separator)
                                            : std::min(content.find(separator, start), content.size());
            if (line.cellCount == m_bound) {
                line.truncated = true;
                countEntries(line, content.substr(start));
                break;
            }
            std::size_t begin = start;
            while (begin < stop && blankLength(content, begin) > 0)
                begin += blankLength(content, begin);
            std::size_t end = stop;
            while (end > begin && (content[end - 1] == ' ' || content[end - 1] == '\t'))
                --end;
            while (end >= begin + kNoBreakSpace.size()
                   && content.substr(end - kNoBreakSpace.size(), kNoBreakSpace.size()) == kNoBreakSpace)
                end -= kNoBreakSpace.size();
            if (record && end - begin >= 2 && content[begin] == '"' && content[end - 1] == '"')
                ++begin, --end; // a quoted field holds what is between its quotes
            Cell cell;
            cell.offset = line.offset + begin;
            cell.length = end - begin;
            cell.column = column + widthOf(content.substr(start, begin - start));
            cell.endColumn = cell.column + widthOf(content.substr(begin, end - begin));
            column = cell.endColumn + widthOf(content.substr(end, stop - end)) + 1;
            cell.firstEntry = m_lines.entries.size();
            addEntries(line, content.substr(begin, end - begin), begin, cell.column);
            cell.entryCount = m_lines.entries.size() - cell.firstEntry;
            m_lines.cells.push_back(cell);
            ++line.cellCount;
            if (stop == content.size())
                break;
            start = stop + 1;
        }
    }

    // A line separated by blanks: a cell per entry.
    void splitWords(TextLine &line, std::string_view content)
    {
        const std::size_t first = m_lines.entries.size();
        addEntries(line, content, 0, 0);
        for (std::size_t i = first; i < m_lines.entries.size(); ++i) {
            const Entry &entry = m_lines.entries[i];
            m_lines.cells.push_back(
                Cell{entry.offset, entry.text.size(), entry.column, entry.endColumn, i, 1});
            ++line.cellCount;
        }
    }

    // The entries of `part`, which starts `partStart` bytes and `column` screen columns into the line.
    void addEntries(TextLine &line, std::string_view part, std::size_t partStart, int column)
    {
        const std::size_t first = m_lines.entries.size();
        std::size_t pos = 0;
        while (pos < part.size()) {
            if (const std::size_t blank = blankLength(part, pos)) {
                column += 1;
                pos += blank;
                continue;
            }
            std::size_t end = pos + 1;
            while (end < part.size() && blankLength(part, end) == 0)
                ++end;
            const std::string_view text = part.substr(pos, end - pos);
            const int width = widthOf(text);
            Entry entry;
            entry.text = text;
            entry.kind = classifyEntry(text, entry.value);
            const bool bare = entry.kind == EntryKind::Number && text[0] != '+' && text[0] != '-'
                && !text.starts_with(kTypographicMinus);
            if (bare && m_lines.entries.size() > first && isLoneSign(m_lines.entries.back().text)) {
                // A sign set apart from its number ("- .45", copied from a PDF) is joined to it.
                Entry &sign = m_lines.entries.back();
                sign.value = sign.text[0] == '+' ? entry.value : -entry.value;
                sign.kind = EntryKind::Number;
                sign.text = std::string_view(sign.text.data(), static_cast<std::size_t>(text.data() + text.size() - sign.text.data()));
                sign.endColumn = column + width;
            } else if (++line.entryCount <= m_bound) {
                line.numberCount += isNumeric(entry.kind) ? 1 : 0;
                entry.offset = line.offset + partStart + pos;
                entry.column = column;
                entry.endColumn = column + width;
                m_lines.entries.push_back(entry);
            } else {
                line.truncated = true;
                line.numberCount += isNumeric(entry.kind) ? 1 : 0;
            }
            column += width;
            pos = end;
        }
    }

    // The entries of the part of a line past the bound, only counted.
    void countEntries(TextLine &line, std::string_view part)
    {
        std::size_t pos = 0;
        while ((pos = findAmong(part, pos, " \t|", false)) < part.size()) {
            const std::size_t end = findAmong(part, pos, " \t|", true);
            double value = 0;
            ++line.entryCount;
            line.numberCount += isNumeric(classifyEntry(part.substr(pos, end - pos), value)) ? 1 : 0;
            pos = end;
        }
    }

    static bool isLoneSign(std::string_view text) { return text == "-" || text == "+" || text == kTypographicMinus; }

    std::string_view m_text;
    std::size_t m_bound;
    bool m_tabsSeparate = false;
    char m_recordSeparator = 0;
    TextLines m_lines;
};

} // namespace

EntryKind classifyEntry(std::string_view entry, double &value)
{
    // Up to three stars or daggers after a number mark its significance ("0.611*", "0.45**", ".32"
    // and a dagger), as lavaan and papers print them.
    std::string_view unmarked = entry;
    std::size_t significance = 0;
    const auto dropMark = [&] {
        for (const std::string_view mark : {std::string_view("*"), kDagger, kDoubleDagger})
            if (unmarked.size() > mark.size() && unmarked.ends_with(mark))
                return unmarked.remove_suffix(mark.size()), true;
        return false;
    };
    while (significance <= 3 && dropMark())
        ++significance;
    if (significance > 0 && significance <= 3 && classifyEntry(unmarked, value) == EntryKind::Number)
        return EntryKind::Number;
    bool negative = false;
    std::string_view number = withoutSign(entry, negative);
    const auto marks = [](std::string_view text) {
        return std::find(kMissingMarks.begin(), kMissingMarks.end(), text) != kMissingMarks.end();
    };
    if (!number.empty() && !isDigit(number[0]) && (marks(entry) || marks(number)))
        return EntryKind::Missing;
    const auto notANumber = [&] { return startsLikeANumber(entry) ? EntryKind::Malformed : EntryKind::Word; };
    // A sign alone is never a label: it belongs to a number (a copy from a PDF sets it apart).
    if (number.empty() && !entry.empty())
        return EntryKind::Malformed;
    if (number.empty() || number[0] == '+' || number[0] == '-')
        return notANumber();

    // A decimal comma is read as the point, but only in an entry without a point of its own; the
    // typographic minus may stand in the exponent too ("4.88E−02", as gnumeric writes it).
    std::string withPoint;
    if (const std::size_t minus = number.find(kTypographicMinus); minus != std::string_view::npos && minus > 0
        && (number[minus - 1] == 'e' || number[minus - 1] == 'E')) {
        withPoint = std::string(number.substr(0, minus)) + "-" + std::string(number.substr(minus + kTypographicMinus.size()));
        number = withPoint;
    }
    const std::size_t comma = number.find(',');
    if (comma != std::string_view::npos) {
        if (number.find('.') != std::string_view::npos || number.find(',', comma + 1) != std::string_view::npos)
            return notANumber();
        std::string spelled(number);
        spelled[comma] = '.';
        withPoint = std::move(spelled);
        number = withPoint;
    }

    const DecimalNumber read = readDecimalNumber(number);
    if (read.status == DecimalNumber::Status::NotANumber || read.stop != number.data() + number.size())
        return notANumber();
    if (read.status == DecimalNumber::Status::OutOfRange || !std::isfinite(read.value))
        return EntryKind::NotFinite;
    value = negative ? -read.value : read.value;
    return EntryKind::Number;
}

TextLines splitTextLines(std::string_view text, std::size_t entryBound)
{
    return LineSplitter(text, entryBound).split();
}

bool holdsDigit(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isDigit);
}
