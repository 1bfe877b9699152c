#include "calc/schmid_leiman_table.h"

#include "calc/number_format.h"

#include <optional>
#include <vector>

namespace {

// A CSV cell is quoted when it holds a comma, a quote or a line end, its quotes doubled (RFC 4180).
std::string csvCell(const std::string &cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A coefficient that may not be defined: its value, or an empty cell.
std::string optionalCell(std::optional<double> number)
{
    return number ? formatMatrixValue(*number) : std::string();
}

class TableWriter {
public:
    explicit TableWriter(TableFormat format) : m_format(format) {}

    void row(const std::vector<std::string> &cells)
    {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                m_text += m_format == TableFormat::TabSeparated ? '\t' : ',';
            m_text += m_format == TableFormat::TabSeparated ? cells[i] : csvCell(cells[i]);
        }
        m_text += "\r\n";
    }

    std::string text() const { return m_text; }

private:
    TableFormat m_format;
    std::string m_text;
};

} // namespace

std::string FormatSchmidLeiman(const SchmidLeimanSolution &solution, TableFormat format)
{
    TableWriter table(format);

    std::vector<std::string> header{"Variable", "g"};
    for (std::int64_t j = 0; j < solution.factors; ++j)
        header.push_back("F" + std::to_string(j + 1) + "*");
    header.insert(header.end(), {"h2", "u2", "p2", "Factor"});
    table.row(header);

    for (std::int64_t i = 0; i < solution.variables; ++i) {
        const auto at = static_cast<std::size_t>(i);
        std::vector<std::string> cells{solution.variableNames[at], formatMatrixValue(solution.general[at])};
        for (std::int64_t j = 0; j < solution.factors; ++j)
            cells.push_back(formatMatrixValue(solution.residualizedAt(i, j)));
        cells.insert(cells.end(), {formatMatrixValue(solution.communality[at]),
                                   formatMatrixValue(solution.uniqueness[at]),
                                   optionalCell(solution.generalShare[at])});
        const auto factor = solution.assignedFactor[at];
        cells.push_back(factor ? "F" + std::to_string(*factor + 1) : std::string());
        table.row(cells);
    }

    table.row({});
    table.row({"ECV", optionalCell(solution.explainedCommonVariance)});
    table.row({"Omega hierarchical", optionalCell(solution.omegaHierarchical)});
    table.row({"Omega total", optionalCell(solution.omegaTotal)});
    table.row({"H", optionalCell(solution.constructReplicability)});

    // One row per factor: the general factor, then each first-order factor's residualized part.
    table.row({});
    table.row({"Factor", "Items", "Omega", "Omega hierarchical", "H", "FD"});
    const auto factorRow = [&table](const std::string &name, const SchmidLeimanSolution::FactorCoefficients &c) {
        table.row({name, std::to_string(c.items), optionalCell(c.omega), optionalCell(c.omegaHierarchical),
                   optionalCell(c.replicability), optionalCell(c.determinacy)});
    };
    factorRow("g", solution.generalFactor);
    for (std::size_t j = 0; j < solution.groupFactors.size(); ++j)
        factorRow("F" + std::to_string(j + 1), solution.groupFactors[j]);
    table.row({"PUC", optionalCell(solution.percentUncontaminated)});

    if (!solution.notes.empty()) {
        table.row({});
        for (const std::string &note : solution.notes)
            table.row({"Note: " + note});
    }
    return table.text();
}
