#include "calc/render/schmid_leiman_table.h"

#include "calc/text/number_format.h"
#include "calc/text/visible_text.h"

#include <optional>
#include <vector>

namespace {

// A cell is quoted when it holds its format's separator, a quote or a line end, its quotes doubled
// (RFC 4180): a tab-separated reader then does not merge rows at a label's quote either.
std::string quotedCell(const std::string &cell, char separator)
{
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (cell.find_first_of(special) == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A cell of text the user typed (a variable's label): well-formed, and kept text where a
// spreadsheet would take it for a formula (=, +, -, @, a tab or CR first), by an apostrophe.
std::string textCell(const std::string &text)
{
    std::string cell = wellFormedText(text);
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        cell.insert(0, 1, '\'');
    return cell;
}

class TableWriter {
public:
    explicit TableWriter(TableFormat format) : m_separator(format == TableFormat::TabSeparated ? '\t' : ',') {}

    void row(const std::vector<std::string> &cells)
    {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                m_text += m_separator;
            m_text += quotedCell(cells[i], m_separator);
        }
        m_text += '\n';
    }

    std::string text() const { return m_text; }

private:
    char m_separator;
    std::string m_text;
};

// A cell with every digit: the form a spreadsheet reads back exactly.
std::string printed(const SolutionCell &cell)
{
    return cell.kind == SolutionCell::Kind::Text ? textCell(cell.text) : cell.exact();
}

void writeTable(TableWriter &writer, const SolutionTable &table)
{
    std::vector<std::string> header;
    for (const SolutionColumn &column : table.columns)
        header.push_back(column.name);
    writer.row(header);
    for (const auto &cells : table.rows) {
        std::vector<std::string> row;
        for (const SolutionCell &cell : cells)
            row.push_back(printed(cell));
        writer.row(row);
    }
}

} // namespace

std::string FormatSchmidLeiman(const SchmidLeimanSolution &solution, TableFormat format)
{
    return FormatSchmidLeiman(TabulateSolution(solution), format);
}

std::string FormatSchmidLeiman(const SolutionTables &tables, TableFormat format)
{
    TableWriter writer(format);
    writeTable(writer, tables.variables);
    writer.row({});
    for (const SolutionCoefficient &coefficient : tables.coefficients)
        writer.row({coefficient.name.name, printed(coefficient.value)});
    writer.row({});
    writeTable(writer, tables.factors);
    if (!tables.notes.empty()) {
        writer.row({});
        for (const std::string &note : tables.notes)
            writer.row({wellFormedText("Note: " + note)});
    }
    return writer.text();
}

std::string FormatTable(const SolutionTable &table, TableFormat format)
{
    TableWriter writer(format);
    writeTable(writer, table);
    return writer.text();
}
