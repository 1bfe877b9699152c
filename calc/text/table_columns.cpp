#include "calc/text/table_columns.h"

#include "calc/text/printout_names.h"

#include <algorithm>

namespace {

class ColumnPlacer {
public:
    ColumnPlacer(const TextLines &text, TableBlock &block) : m_text(text), m_block(block) {}

    void place()
    {
        switch (line(m_block.rowLines.front()).layout) {
        case LineLayout::Tabbed:
        case LineLayout::Piped:
            placeSeparated();
            break;
        default:
            if (!placeAligned())
                placeByOrder();
            break;
        }
    }

private:
    const TextLine &line(std::size_t index) const { return m_text.lines[index]; }
    const Cell &cell(std::size_t index) const { return m_text.cells[index]; }
    std::size_t cellIndex(const TextLine &l, std::size_t k) const { return l.firstCell + k; }

    std::string_view textOf(const Cell &c) const
    {
        if (c.entryCount == 0)
            return {};
        const Entry &first = m_text.entries[c.firstEntry];
        const Entry &last = m_text.entries[c.firstEntry + c.entryCount - 1];
        return {first.text.data(), static_cast<std::size_t>(last.text.data() + last.text.size() - first.text.data())};
    }

    bool isWords(const Cell &c) const
    {
        for (std::size_t i = c.firstEntry; i < c.firstEntry + c.entryCount; ++i)
            if (isNumeric(m_text.entries[i].kind))
                return false;
        return c.entryCount > 0;
    }

    // Whether every cell of column `c` that is not empty holds words, and one does.
    bool wordsOnly(std::size_t c) const
    {
        bool any = false;
        for (const PlacedRow &row : m_block.rows) {
            if (c < row.cells.size() && row.cells[c]) {
                if (!isWords(cell(*row.cells[c])))
                    return false;
                any = true;
            }
        }
        return any;
    }

    // A whole number written with digits only ("7"), or as an enumeration ("7.").
    bool isWholeNumber(const Cell &c, long long *value = nullptr) const
    {
        if (c.entryCount != 1)
            return false;
        std::string_view t = m_text.entries[c.firstEntry].text;
        if (!t.empty() && t.back() == '.')
            t.remove_suffix(1);
        if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return false;
        if (value)
            *value = std::stoll(std::string(t));
        return true;
    }

    // The digits after the point or comma of a cell's number ("0.901": 3).
    std::size_t decimalsOf(const Cell &c) const
    {
        const std::string_view t = textOf(c);
        const std::size_t point = t.find_first_of(".,");
        return point == std::string_view::npos ? 0 : t.size() - point - 1;
    }

    // Rows aligned with blanks: each column is a stretch of screen columns that the rows' entries
    // cover, apart from the next by a screen column that no entry covers. False when a row has two
    // entries in one such stretch, or a label word reaches into a column: the text is not aligned.
    // Unless that column turns out to be labels too, each before a row's values: codes such as
    // "1.1" among labels of words.
    bool placeAligned()
    {
        if (!placeAlignedCells())
            return false;
        std::vector<std::pair<int, int>> spans; // of the rows' leading words
        for (std::size_t r = 0; r < m_block.rowLines.size(); ++r) {
            const TextLine &l = line(m_block.rowLines[r]);
            for (std::size_t k = 0; k < m_block.leads[r]; ++k)
                spans.emplace_back(cell(cellIndex(l, k)).column, cell(cellIndex(l, k)).endColumn);
        }
        const std::vector<TableColumn> words = stretches(std::move(spans));
        const auto underWords = [&](int begin, int end) {
            const auto after = std::upper_bound(words.begin(), words.end(), begin,
                                                [](int column, const TableColumn &w) { return column < w.begin; });
            return (after != words.begin() && std::prev(after)->end > begin) || (after != words.end() && after->begin < end);
        };
        const bool wordsInColumns = std::any_of(m_block.columns.begin(), m_block.columns.end(),
                                                [&](const TableColumn &column) { return underWords(column.begin, column.end); });
        // A number under the labels is one where values follow it in its row.
        bool labelAlone = false;
        for (std::size_t r = 0; r < m_block.rows.size(); ++r) {
            const PlacedRow &row = m_block.rows[r];
            labelAlone = labelAlone
                || (std::none_of(row.cells.begin(), row.cells.end(), [](const auto &c) { return c.has_value(); })
                    && std::any_of(row.labelCells.begin() + std::ptrdiff_t(m_block.leads[r]), row.labelCells.end(),
                                   [&](std::size_t index) { return underWords(cell(index).column, cell(index).endColumn); }));
        }
        if (wordsInColumns || labelAlone) {
            m_block.rows.clear();
            m_block.named = false;
            return false;
        }
        return true;
    }

    // The stretches of screen columns that the spans [begin, end) cover, in order.
    static std::vector<TableColumn> stretches(std::vector<std::pair<int, int>> spans)
    {
        std::sort(spans.begin(), spans.end());
        std::vector<TableColumn> merged;
        for (const auto &[begin, end] : spans) {
            if (!merged.empty() && begin <= merged.back().end)
                merged.back().end = std::max(merged.back().end, end);
            else
                merged.push_back(TableColumn{{}, begin, end});
        }
        return merged;
    }

    // Each row's cells in the columns that the entries after the labels cover, the columns named
    // by the header and the columns of labels moved into them. False where the text is not aligned.
    bool placeAlignedCells()
    {
        std::vector<std::pair<int, int>> spans;
        for (std::size_t r = 0; r < m_block.rowLines.size(); ++r) {
            const TextLine &l = line(m_block.rowLines[r]);
            for (std::size_t k = m_block.leads[r]; k < l.cellCount; ++k)
                spans.emplace_back(cell(cellIndex(l, k)).column, cell(cellIndex(l, k)).endColumn);
        }
        std::vector<TableColumn> columns = stretches(std::move(spans));
        if (columns.empty())
            return false;

        std::vector<PlacedRow> rows;
        for (std::size_t r = 0; r < m_block.rowLines.size(); ++r) {
            const TextLine &l = line(m_block.rowLines[r]);
            PlacedRow row;
            row.line = m_block.rowLines[r];
            row.cells.assign(columns.size(), std::nullopt);
            for (std::size_t k = 0; k < l.cellCount; ++k) {
                const Cell &c = cell(cellIndex(l, k));
                const auto stretch = columnAt(columns, c.column, c.endColumn);
                if (k < m_block.leads[r]) {
                    row.labelCells.push_back(cellIndex(l, k));
                    continue;
                }
                if (!stretch || row.cells[*stretch])
                    return false;
                row.cells[*stretch] = cellIndex(l, k);
            }
            rows.push_back(std::move(row));
        }
        m_block.aligned = true;
        m_block.columns = columns;
        m_block.rows = rows;
        const Fit fit = nameAlignedColumns();
        if (fit != Fit::Fits || !moveLabelColumns()) {
            // The header's names do not stand over the columns. Where they stand among them and
            // no cell is empty, the columns are the entries in order, and the header may name them
            // by count (text typed with single spaces); names beside the data name none.
            const bool full = std::all_of(rows.begin(), rows.end(), [](const PlacedRow &row) {
                return std::all_of(row.cells.begin(), row.cells.end(), [](const auto &c) { return c.has_value(); });
            });
            if (full && (fit != Fit::Beside || !padded())) {
                m_block.rows.clear();
                return false;
            }
            // Not a header after all: a title.
            m_block.columns = std::move(columns);
            m_block.rows = std::move(rows);
            m_block.named = false;
            moveLabelColumns();
        }
        return true;
    }

    // The one column that the stretch [begin, end) overlaps, if it overlaps exactly one.
    static std::optional<std::size_t> columnAt(const std::vector<TableColumn> &columns, int begin, int end)
    {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].begin < end && begin < columns[i].end) {
                if (found)
                    return std::nullopt;
                found = i;
            }
        }
        return found;
    }

    // Whether the rows are padded as a printout pads them (two blanks between entries somewhere),
    // unlike text typed with single spaces, whose header stands wherever it was typed.
    bool padded() const
    {
        return std::any_of(m_block.rowLines.begin(), m_block.rowLines.end(), [&](std::size_t index) {
            const std::string_view text = line(index).text;
            const std::size_t start = text.find_first_not_of(' ');
            return start != std::string_view::npos && text.find("  ", start) != std::string_view::npos;
        });
    }

    // How a header's names stand over aligned rows: over the columns, among them but not one over
    // each, or beside the data (left of it, over the labels' place).
    enum class Fit { Fits, Among, Beside };

    // The header of aligned rows names a column when its name stands over it: each name over at
    // most one column, each column under at most one name. A name over no column right of the data
    // names a column whose cells are all empty.
    Fit nameAlignedColumns()
    {
        if (!m_block.headerLine || line(*m_block.headerLine).layout != LineLayout::Spaced)
            return Fit::Fits;
        const TextLine &header = line(*m_block.headerLine);
        std::vector<TableColumn> &columns = m_block.columns;
        std::vector<TableColumn> emptyColumns;
        std::size_t leftOfData = 0; // names over the labels' place: at most a corner name ("Variable")
        int labelsEnd = 0;          // the screen column past the rows' labels
        for (const PlacedRow &row : m_block.rows)
            for (std::size_t index : row.labelCells)
                labelsEnd = std::max(labelsEnd, cell(index).endColumn);
        // A name may hold blanks ("Factor 1", "Verbal Comprehension"): a word and what stands one
        // blank after it are one name where both stand over one column, or where the word stands
        // over no column and no label.
        std::optional<std::size_t> pending; // the first of the header's last words over no column
        const auto flush = [&](std::size_t to) -> bool {
            if (!pending)
                return true;
            const Cell &first = cell(cellIndex(header, *pending));
            const Cell &last = cell(cellIndex(header, to));
            const std::string_view name = between(first, last);
            pending.reset();
            // A name past the labels names a column left empty, though it stand left of the others.
            if (first.column >= columns.front().begin || first.column >= labelsEnd)
                emptyColumns.push_back(TableColumn{name, first.column, last.endColumn, first.column, last.endColumn});
            else if (++leftOfData > 1 || (first.entryCount == 1 && isWholeNumber(first)))
                return false; // a corner name is one, and a word: a number names a factor
            return true;
        };
        const std::size_t none = columns.size();
        std::size_t named = none; // the column that the previous word named
        for (std::size_t k = m_block.headerWords; k < header.cellCount; ++k) {
            const Cell &c = cell(cellIndex(header, k));
            // One blank after a word (not a number: "1 2 3" are three names).
            const bool oneBlankAfter = k > m_block.headerWords && cell(cellIndex(header, k - 1)).endColumn + 1 == c.column
                && isWords(cell(cellIndex(header, k - 1)));
            std::size_t overlapping = 0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < columns.size() && overlapping == 0; ++i)
                if (columns[i].begin < c.endColumn && c.column < columns[i].end)
                    ++overlapping, at = i;
            // A loadings print aligns its names left, over the place of the values' sign: a name
            // that starts just before a column names it, though it be no wider than that place.
            for (std::size_t i = 0; i < columns.size() && overlapping == 0; ++i)
                if (columns[i].begin == c.column + 1)
                    ++overlapping, at = i;
            for (std::size_t i = at + 1; i < columns.size() && overlapping > 0; ++i)
                if (columns[i].begin < c.endColumn && c.column < columns[i].end)
                    ++overlapping;
            if (overlapping > 1)
                return Fit::Among;
            if (overlapping == 0) {
                if (named != none && oneBlankAfter && (c.column < columns[named].end || isWholeNumber(c))) {
                    extendName(columns[named], c); // "Factor 1" over values that stand under "Factor"
                    continue;
                }
                named = none;
                if (pending && !oneBlankAfter && !flush(k - 1))
                    return Fit::Beside;
                const bool overLabels = !pending && c.column < labelsEnd; // a corner name
                if (!pending)
                    pending = k;
                if (overLabels && !flush(k))
                    return Fit::Beside;
                continue;
            }
            if (named == at && oneBlankAfter) {
                extendName(columns[at], c); // "Factor" and "1" over one column
                continue;
            }
            std::optional<std::size_t> from;
            if (pending && oneBlankAfter)
                from = pending;
            else if (pending && !flush(k - 1))
                return Fit::Beside;
            pending.reset();
            if (!columns[at].name.empty())
                return Fit::Among;
            const Cell &first = from ? cell(cellIndex(header, *from)) : c;
            columns[at].name = between(first, c);
            columns[at].nameBegin = first.column;
            columns[at].nameEnd = c.endColumn;
            named = at;
        }
        if (pending && !flush(header.cellCount - 1))
            return Fit::Beside;
        for (const TableColumn &empty : emptyColumns) {
            const auto place = std::find_if(columns.begin(), columns.end(),
                                            [&](const TableColumn &c) { return c.begin > empty.begin; });
            const auto index = static_cast<std::size_t>(place - columns.begin());
            columns.insert(place, empty);
            for (PlacedRow &row : m_block.rows)
                row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(index), std::nullopt);
        }
        const auto firstNamed = std::find_if(columns.begin(), columns.end(),
                                             [](const TableColumn &c) { return !c.name.empty(); });
        if (firstNamed == columns.end())
            return leftOfData == 0 ? Fit::Fits : Fit::Beside;
        // A header names every column of numbers right of its first name, or it is a title. (A
        // column of words goes on with the labels: "Word Fluency" under tibble's "test".)
        for (auto c = firstNamed; c != columns.end(); ++c)
            if (c->name.empty() && !wordsOnly(std::size_t(c - columns.begin())))
                return Fit::Among;
        m_block.named = true;
        return Fit::Fits;
    }

    // The names of a header that counts the columns by a word and their numbers, perhaps after a
    // corner name over the labels and with statistics after them ("Item Factor 1 Factor 2 h2"):
    // each word and its number one name, given by its first and last cell. None for any other header.
    std::vector<std::pair<std::size_t, std::size_t>> countedNames(const TextLine &header) const
    {
        const auto word = [&](std::size_t k) { return k < header.cellCount && isWords(cell(cellIndex(header, k))); };
        std::size_t k = 0;
        while (word(k) && word(k + 1))
            ++k;
        if (k > 0 && m_block.rows.front().labelCells.empty())
            return {};
        std::vector<std::pair<std::size_t, std::size_t>> names;
        long long first = 0; // the number of the first name: a block of a wrapped table begins at "Factor 5"
        for (long long number = 0; word(k) && k + 1 < header.cellCount; k += 2) {
            if (!isWholeNumber(cell(cellIndex(header, k + 1)), &number) || number < 1
                || (!names.empty() && number != first + std::ssize(names)))
                break;
            first = names.empty() ? number : first;
            names.emplace_back(k, k + 1);
        }
        for (; names.size() >= 2 && k < header.cellCount && isStatisticColumnName(textOf(cell(cellIndex(header, k)))); ++k)
            names.emplace_back(k, k);
        if (names.size() < 2 || k < header.cellCount)
            return {};
        return names;
    }

    // The text from `first` to `last`, two cells of one line.
    std::string_view between(const Cell &first, const Cell &last) const
    {
        const std::string_view from = textOf(first);
        const std::string_view to = textOf(last);
        return {from.data(), static_cast<std::size_t>(to.data() + to.size() - from.data())};
    }

    void extendName(TableColumn &column, const Cell &word) const
    {
        column.name = std::string_view(column.name.data(),
                                       static_cast<std::size_t>(textOf(word).data() + textOf(word).size() - column.name.data()));
        column.nameEnd = word.endColumn;
    }

    // Columns left of the data that are part of the rows' labels: without a name, left of the
    // named ones (words or whole numbers only); named or not, holding only words; and, without a
    // header, a first column of the rows' numbers 1, 2, 3 ... Their cells join each row's label.
    // False when an unnamed column left of the named ones holds other numbers: the header does not
    // describe the table.
    bool moveLabelColumns()
    {
        std::vector<TableColumn> &columns = m_block.columns;
        std::size_t labelColumns = 0;
        std::vector<bool> rowNumbers;
        const auto present = [&](std::size_t c, auto test) {
            bool any = false;
            for (const PlacedRow &row : m_block.rows) {
                if (!row.cells[c])
                    continue;
                if (!test(cell(*row.cells[c])))
                    return false;
                any = true;
            }
            return any;
        };
        const auto words = [&](const Cell &c) { return isWords(c); };
        if (m_block.named) {
            // Codes such as "1.1" and "2.3" (from 1 up, no sign) are labels where the values are
            // written with other counts of decimals; numbers written as the values are may be
            // values under a lost name.
            std::vector<std::size_t> valueDecimals;
            for (const PlacedRow &row : m_block.rows)
                for (std::size_t c = 0; c < row.cells.size(); ++c)
                    if (row.cells[c] && !columns[c].name.empty())
                        valueDecimals.push_back(decimalsOf(cell(*row.cells[c])));
            const auto code = [&](const Cell &c) {
                const std::string_view t = textOf(c);
                return c.entryCount == 1 && m_text.entries[c.firstEntry].kind == EntryKind::Number
                    && t.find_first_not_of("0123456789.") == std::string_view::npos && t[0] >= '1' && t[0] <= '9'
                    && std::find(valueDecimals.begin(), valueDecimals.end(), decimalsOf(c)) == valueDecimals.end();
            };
            for (; labelColumns < columns.size() && columns[labelColumns].name.empty(); ++labelColumns) {
                if (!present(labelColumns, [&](const Cell &c) { return isWords(c) || isWholeNumber(c) || code(c); }))
                    return false;
                rowNumbers.push_back(!present(labelColumns, words));
            }
        }
        // Named or not, columns of words, and a column counting the rows before one of words ("No.").
        for (; labelColumns < columns.size(); ++labelColumns) {
            const bool counting = !present(labelColumns, words) && labelColumns + 1 < columns.size()
                && numbered(labelColumns) && present(labelColumns + 1, words);
            if (!counting && !present(labelColumns, words))
                break;
            rowNumbers.push_back(counting);
        }
        const auto valuesAfter = [&](std::size_t c) {
            return std::all_of(m_block.rows.begin(), m_block.rows.end(), [&](const PlacedRow &row) {
                return std::any_of(row.cells.begin() + static_cast<std::ptrdiff_t>(c) + 1, row.cells.end(),
                                   [](const auto &cell) { return cell.has_value(); });
            });
        };
        if (!m_block.named && labelColumns + 1 < columns.size()) {
            if (numbered(labelColumns) && valuesAfter(labelColumns)) {
                ++labelColumns;
                rowNumbers.push_back(true);
            }
        }
        if (labelColumns == 0)
            return true;
        for (PlacedRow &row : m_block.rows) {
            for (std::size_t c = 0; c < labelColumns; ++c) {
                if (!row.cells[c])
                    continue;
                bool wordAfter = false;
                for (std::size_t later = c + 1; later < labelColumns; ++later)
                    wordAfter = wordAfter || (row.cells[later] && !rowNumbers[later]);
                // Numbers that count the rows before their label ("1 Sentences", tibble) are no
                // part of it; after a word ("Item 1") they are.
                if (rowNumbers[c] && row.labelCells.empty() && wordAfter)
                    continue;
                row.labelCells.push_back(*row.cells[c]);
            }
            row.cells.erase(row.cells.begin(), row.cells.begin() + static_cast<std::ptrdiff_t>(labelColumns));
        }
        columns.erase(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(labelColumns));
        if (columns.empty()) {
            // Only labels: nothing stands in columns after all.
            m_block.named = false;
        }
        return true;
    }

    // Whether the cells that `cellOfRow` gives are the rows' numbers: 1, 2, 3 ... in several
    // rows, or going on from the rows of the blocks above (a table that a line broke in two).
    template <typename CellOfRow>
    bool countsRows(std::size_t rowCount, CellOfRow cellOfRow) const
    {
        for (const std::size_t first : {std::size_t(1), m_block.rowsBefore + 1}) {
            if (first == 1 && rowCount < 2)
                continue;
            long long expected = static_cast<long long>(first);
            bool counting = true;
            for (std::size_t r = 0; r < rowCount && counting; ++r) {
                long long value = 0;
                const std::optional<std::size_t> c = cellOfRow(r);
                counting = c && isWholeNumber(cell(*c), &value) && value == expected++;
            }
            if (counting)
                return true;
        }
        return false;
    }

    bool numbered(std::size_t c) const
    {
        return countsRows(m_block.rows.size(), [&](std::size_t r) {
            const PlacedRow &row = m_block.rows[r];
            return c < row.cells.size() ? row.cells[c] : std::nullopt;
        });
    }

    bool numberedCells() const
    {
        return countsRows(m_block.rowLines.size(),
                          [&](std::size_t r) { return std::optional(line(m_block.rowLines[r]).firstCell); });
    }

    // Cells between tabs or bars: a column per place in the line. The header's empty corner, or a
    // header one cell shorter than the rows (R's write.table), says the first cell is the label.
    void placeSeparated()
    {
        const LineLayout layout = line(m_block.rowLines.front()).layout;
        std::size_t width = 0;
        for (std::size_t index : m_block.rowLines)
            width = std::max(width, line(index).cellCount);
        const TextLine *header = m_block.headerLine && line(*m_block.headerLine).layout == layout
            ? &line(*m_block.headerLine)
            : nullptr;
        const bool anyLead = std::any_of(m_block.leads.begin(), m_block.leads.end(), [](std::size_t n) { return n > 0; });
        const bool emptyFirst = header && cell(cellIndex(*header, 0)).length == 0;
        // An empty first cell over rows without labels, one cell wider than they are, is the
        // corner over nothing: its names name the rows' cells.
        const bool hanging = emptyFirst && !anyLead && header->cellCount == width + 1;
        const bool corner = emptyFirst && !hanging;
        const bool shifted = header && !emptyFirst && anyLead && header->cellCount + 1 == width;
        // Without a label, a first column of the rows' numbers 1, 2 ... before a row's values.
        const bool numberedRows = !corner && !shifted && !anyLead && width > 1 && numberedCells();
        const std::size_t labelColumns = corner || shifted || anyLead || numberedRows ? 1 : 0;
        const std::size_t headerWidth = header ? header->cellCount + (shifted ? 1 : 0) - (hanging ? 1 : 0) : 0;
        const std::size_t columnCount = std::max(width, headerWidth) - std::min(labelColumns, std::max(width, headerWidth));

        m_block.aligned = true;
        m_block.columns.assign(columnCount, TableColumn{});
        // Cells stand where their separators put them: a header names the columns it has names
        // for, and a row's number under no name is the reader's to refuse.
        if (header) {
            for (std::size_t c = 0; c < columnCount; ++c) {
                const std::size_t k = c + labelColumns - (shifted ? 1 : 0) + (hanging ? 1 : 0);
                if (k < header->cellCount)
                    m_block.columns[c].name = textOf(cell(cellIndex(*header, k)));
                m_block.named = m_block.named || !m_block.columns[c].name.empty();
            }
        }
        for (std::size_t r = 0; r < m_block.rowLines.size(); ++r) {
            const TextLine &l = line(m_block.rowLines[r]);
            PlacedRow row;
            row.line = m_block.rowLines[r];
            row.cells.assign(columnCount, std::nullopt);
            for (std::size_t k = 0; k < l.cellCount; ++k) {
                const std::size_t index = cellIndex(l, k);
                if (k < labelColumns) {
                    if ((corner || shifted || numberedRows || m_block.leads[r] > 0) && cell(index).length > 0)
                        row.labelCells.push_back(index);
                } else if (cell(index).length > 0) {
                    row.cells[k - labelColumns] = index;
                }
            }
            row.emptyTrailing = l.trailingTabs;
            m_block.rows.push_back(std::move(row));
        }
    }

    // Text that is not aligned: each row's entries after its label, in order. The header names
    // them when it has as many names as every row has entries (after a corner name over labels).
    void placeByOrder()
    {
        m_block.aligned = false;
        m_block.columns.clear();
        std::optional<std::size_t> count;
        bool equal = true;
        for (std::size_t r = 0; r < m_block.rowLines.size(); ++r) {
            const TextLine &l = line(m_block.rowLines[r]);
            PlacedRow row;
            row.line = m_block.rowLines[r];
            for (std::size_t k = 0; k < l.cellCount; ++k) {
                if (k < m_block.leads[r])
                    row.labelCells.push_back(cellIndex(l, k));
                else
                    row.cells.emplace_back(cellIndex(l, k));
            }
            equal = equal && (!count || *count == row.cells.size());
            count = row.cells.size();
            m_block.rows.push_back(std::move(row));
        }
        // Rows numbered 1, 2, 3 ... before their values: one more than a row holds, or than the
        // header names.
        if (std::all_of(m_block.rows.begin(), m_block.rows.end(), [](const PlacedRow &row) { return row.cells.size() > 1; })
            && numbered(0)) {
            for (PlacedRow &row : m_block.rows) {
                row.labelCells.push_back(*row.cells.front());
                row.cells.erase(row.cells.begin());
            }
            if (count)
                *count -= 1;
        }
        std::size_t widest = 0;
        for (const PlacedRow &row : m_block.rows)
            widest = std::max(widest, row.cells.size());
        for (PlacedRow &row : m_block.rows)
            row.cells.resize(widest);
        m_block.columns.assign(widest, TableColumn{});
        if (!m_block.headerLine || !equal || !count || *count == 0)
            return;
        const TextLine &header = line(*m_block.headerLine);
        std::vector<std::pair<std::size_t, std::size_t>> names = countedNames(header); // each its first and last cell
        if (names.empty()) {
            std::size_t skip = m_block.headerWords;
            // A corner name over the labels is a word ("Variable"): a number names a factor, and so
            // does every number after words that stand there ("Factor" 1 2 3).
            if (header.cellCount == skip + *count + 1 && skip == 0 && isWords(cell(header.firstCell))
                && !m_block.rows.front().labelCells.empty())
                skip += 1;
            for (std::size_t k = skip; k < header.cellCount; ++k)
                names.emplace_back(k, k);
        }
        if (names.size() != *count)
            return;
        // Rows padded as a printout pads them, whose columns a lost or doubled blank has pushed
        // together, are named by count only where each name still stands over its entries: a
        // number beside its name may be a row's number glued to its value.
        const auto nameCell = [&](std::size_t k) -> const Cell & { return cell(cellIndex(header, k)); };
        if (header.layout == LineLayout::Spaced && padded())
            for (const PlacedRow &row : m_block.rows)
                for (std::size_t c = 0; c < row.cells.size(); ++c)
                    if (!standsUnderName(cell(*row.cells[c]), nameCell(names[c].first).column, nameCell(names[c].second).endColumn))
                        return;
        for (std::size_t c = 0; c < names.size(); ++c)
            m_block.columns[c].name = between(nameCell(names[c].first), nameCell(names[c].second));
        m_block.named = true;
    }

    const TextLines &m_text;
    TableBlock &m_block;
};

} // namespace

bool standsUnderName(const Cell &cell, int nameBegin, int nameEnd)
{
    return cell.column < nameEnd + 1 && nameBegin < cell.endColumn;
}

void placeColumns(const TextLines &text, TableBlock &block)
{
    ColumnPlacer(text, block).place();
}
