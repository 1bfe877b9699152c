#pragma once

#include "calc/text/matrix_errors.h"
#include "calc/text/matrix_text.h"
#include "calc/text/text_lines.h"
#include "calc/text/visible_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What every stage of the reader shares: the text cut into lines (stage 1), the shape the caller
// expects, and the words of its messages. The stages follow docs/reading-tables.md: the lines'
// roles (line_roles.h), the block of the shape (table_block.h) with its columns (table_columns.h)
// and its header (table_header.h), its rows (table_rows.h), and the checks (table_checks.h).

// The text and the shape expected. Making it is stage 1: counts below 1, and a text with far more
// lines than any printout of the table, are refused before the text is cut.
struct TableText {
    TableText(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
              MatrixTextOptions options);

    std::string_view text;
    std::int64_t rows;
    std::int64_t columns;
    std::string_view source;
    MatrixTextOptions options;
    TextLines lines;

    // The cells and entries a line keeps: far more than any row of the table has, so that a line
    // past it is no row, and a wrong text of any length costs time in its length alone.
    std::size_t lineBound() const { return static_cast<std::size_t>(std::max(rows, columns)) * 2 + 256; }
};

// A row as the table holds it: its label, and the entries of its values in order; or why it
// cannot be read, said when it is one of the table's rows.
struct TableRow {
    std::size_t line = 0;
    std::vector<std::size_t> labelCells;
    std::vector<std::size_t> values; // indices into TextLines::entries
    std::size_t count = 0;           // its values, counted also past the bound of a very long line
    std::optional<RowColumnMismatch> fault;
};

std::string plural(std::int64_t count, const char *singular, const char *pluralForm);

inline std::string quoted(std::string_view text)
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

// A stage of the reader: the shared text by the names every stage uses.
class TableStage {
protected:
    explicit TableStage(const TableText &table)
        : m_text(table.text), m_rows(table.rows), m_columns(table.columns), m_source(table.source),
          m_options(table.options), m_lines(table.lines)
    {
    }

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

    // The text from the first to the last of `cells`, as it stands in the line.
    std::string_view textOf(const std::vector<std::size_t> &cells) const;
    std::vector<std::size_t> cellsOf(std::size_t index, std::size_t from, std::size_t to) const;

    // The next line after `index` (or the one before, `step` -1) that is not a rule nor, where
    // `overBlanks`, blank.
    std::optional<std::size_t> nearLine(std::size_t index, int step, bool overBlanks) const;

    // "Expected 5 rows of 3 numbers", the start of every message about the table's shape.
    std::string expectation() const;

    // How many values row `index` (from 0) holds.
    std::int64_t valuesOfRow(std::size_t index) const
    {
        return m_options.lowerTriangle ? std::min(std::int64_t(index) + 1, m_columns) : m_columns;
    }

    // How many names of statistics' columns ("h2", "com") line `index` holds.
    std::size_t statisticNames(std::size_t index) const;

    // Whether `rowCount` rows of `values` numbers are the loadings printed as one row: where one
    // column is expected, a row of as many numbers as the rows expected.
    bool loadingsAsOneRow(std::size_t rowCount, std::int64_t values) const
    {
        return m_columns == 1 && m_rows > 1 && rowCount == 1 && values == m_rows;
    }

    static std::string afterLabel(std::string_view label)
    {
        return label.empty() ? "" : " after the label " + quoted(label);
    }

    std::string_view m_text;
    std::int64_t m_rows;
    std::int64_t m_columns;
    std::string_view m_source;
    MatrixTextOptions m_options;
    const TextLines &m_lines;
};
