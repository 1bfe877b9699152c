#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A matrix text cut into lines, cells and entries, as a person sees a copied table: before the
// reader decides which lines are rows, it knows for every line how it is laid out and where on
// the screen each entry stands.

// What an entry is, as a person reading a printout would tell.
enum class EntryKind : std::uint8_t {
    Number,    // a finite number: "0.83", "-.5", "8.3e-1", "0,83", "−0.5" (U+2212), "- .5" (a sign set apart),
               // "0.61*" (marked significant)
    NotFinite, // spelled as a number, but infinite, not a number, or beyond a double's range
    Missing,   // a program's mark for a value it does not show: "NA", "--", "."
    Malformed, // starts as a number does (a digit, or a point or comma and a digit) but is none, or a
               // sign alone
    Word,      // anything else: a label, a column's name, a word of a title
};

// The kind of `entry`; for a Number, `value` receives it.
EntryKind classifyEntry(std::string_view entry, double &value);

inline bool isNumeric(EntryKind kind) { return kind != EntryKind::Word; }

struct Entry {
    std::string_view text;
    std::size_t offset = 0; // from the start of the whole text
    int column = 0;         // the screen column where it starts, in character cells of a monospaced font
    int endColumn = 0;      // the screen column just past its end
    EntryKind kind = EntryKind::Word;
    double value = 0;       // a Number's value
};

// A cell of a line: the text between two tabs (or two bars of a markdown table), or one entry of
// a line separated by blanks. A tab-separated cell may hold several entries ("Item 1").
struct Cell {
    std::size_t offset = 0; // of its text without the blanks around it; its place when it is empty
    std::size_t length = 0;
    int column = 0;
    int endColumn = 0;
    std::size_t firstEntry = 0; // into TextLines::entries
    std::size_t entryCount = 0;
};

enum class LineLayout : std::uint8_t {
    Blank,   // blanks only
    Console, // not part of a table: an R prompt ("> round(L, 3)" and its "+ " lines), a comment ("# A tibble: 9 × 4"),
             // LaTeX's commands and comments ("\begin{table}", "% latex table"), a code fence ("```")
    Rule,    // a table's rule ("------  ------", "|:---|---:|") or tibble's column types ("<dbl>")
    Spaced,  // entries separated by blanks; a cell per entry
    Tabbed,  // cells separated by tabs
    Piped,   // a markdown table's row: cells between bars; a LaTeX table's row: cells between ampersands
};

struct TextLine {
    std::int64_t number = 0; // counting from 1
    std::size_t offset = 0;
    std::string_view text;   // without its line end
    LineLayout layout = LineLayout::Blank;
    bool indented = false;     // begins with a blank, or with an empty cell
    bool trailingTabs = false; // ends in tabs that hold nothing, dropped from its cells
    std::size_t firstCell = 0; // into TextLines::cells
    std::size_t cellCount = 0;
    std::size_t entryCount = 0;  // every entry, counted even where more than the bound were kept
    std::size_t numberCount = 0; // every entry that is spelled as a number, counted likewise
    bool truncated = false;      // more entries or cells than the bound: only the first ones are kept
};

struct TextLines {
    std::vector<TextLine> lines;
    std::vector<Cell> cells;
    std::vector<Entry> entries;
};

// Cuts `text` into lines at CR, LF or CR LF. Of a line with more than `entryBound` entries or cells
// only the first `entryBound` are kept (the rest are counted), so that a wrong text of any length
// costs memory in proportion to what could be a table, and time in proportion to its length.
TextLines splitTextLines(std::string_view text, std::size_t entryBound);

// Whether `text` holds a decimal digit: a cheap test for a line that could be a row.
bool holdsDigit(std::string_view text);

// Where the first character from `pos` on that is (`among`) or is not (`!among`) one of `set` lies
// in `text`, or its size: one comparison per byte, where std::string_view's search of a set calls
// a search of the set for each byte.
inline std::size_t findAmong(std::string_view text, std::size_t pos, std::string_view set, bool among)
{
    for (; pos < text.size(); ++pos)
        if ((set.find(text[pos]) != std::string_view::npos) == among)
            return pos;
    return text.size();
}

// The ends of a text's lines, found in order: each byte is looked at once (a set of two characters
// searched anew from every place would cost a call per byte).
class LineEnds {
public:
    explicit LineEnds(std::string_view text) : m_text(text) {}

    // The end (a CR, an LF, or the text's end) of the line that starts at `pos`; `pos` may only grow.
    std::size_t from(std::size_t pos)
    {
        m_cr = next(m_cr, '\r', pos);
        m_lf = next(m_lf, '\n', pos);
        return m_cr < m_lf ? m_cr : m_lf;
    }

private:
    std::size_t next(std::size_t found, char c, std::size_t pos) const
    {
        if (found != kUnknown && found >= pos)
            return found;
        const std::size_t at = pos < m_text.size() ? m_text.find(c, pos) : std::string_view::npos;
        return at == std::string_view::npos ? m_text.size() : at;
    }

    static constexpr std::size_t kUnknown = std::size_t(-1);
    std::string_view m_text;
    std::size_t m_cr = kUnknown;
    std::size_t m_lf = kUnknown;
};
