#include "calc/solve/solution_tables.h"

#include "calc/text/number_format.h"

#include <string>

std::string SolutionCell::shown() const
{
    switch (kind) {
    case Kind::Number:
        return decimals < 0 ? formatThreeDecimals(number) : formatFixed(number, decimals);
    case Kind::Undefined:
        return {};
    default:
        return exact();
    }
}

std::string SolutionCell::exact() const
{
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Count:
        return std::to_string(static_cast<std::int64_t>(number));
    case Kind::Number:
        return formatMatrixValue(number);
    case Kind::Undefined:
        break;
    }
    return {};
}

namespace {

std::string factorName(std::size_t index)
{
    return "F" + std::to_string(index + 1);
}

SolutionTable variableTable(const SchmidLeimanSolution &solution)
{
    SolutionTable table;
    table.columns.push_back({"Variable", "The variable, by its label in the pattern or its place (V1, V2, ...)."});
    table.columns.push_back({"g", "Its loading on the general (second-order) factor: the influence, its pattern "
                                  "coefficients times the second-order loadings."});
    for (std::int64_t j = 0; j < solution.factors; ++j)
        table.columns.push_back({factorName(std::size_t(j)) + "*",
                                 "Its loading on first-order factor " + std::to_string(j + 1)
                                     + " net of the general factor (the residualized loading).",
                                 j == 0});
    table.columns.push_back({"h2", "Its communality: the share of its variance that all factors explain."});
    table.columns.push_back({"u2", "Its uniqueness: the share no factor explains, 1 - h2."});
    table.columns.push_back({"p2", "The share of its communality that the general factor explains, g^2 / h2."});
    table.columns.push_back({"Factor", "Its first-order factor: that of its largest pattern coefficient."});
    for (std::int64_t i = 0; i < solution.variables; ++i) {
        const auto at = static_cast<std::size_t>(i);
        std::vector<SolutionCell> row{SolutionCell::name(solution.variableNames[at]),
                                      SolutionCell::value(solution.general[at])};
        for (std::int64_t j = 0; j < solution.factors; ++j)
            row.push_back(SolutionCell::value(solution.residualizedAt(i, j)));
        row.push_back(SolutionCell::value(solution.communality[at]));
        row.push_back(SolutionCell::value(solution.uniqueness[at]));
        row.push_back(SolutionCell::value(solution.generalShare[at]));
        const auto factor = solution.assignedFactor[at];
        row.push_back(factor ? SolutionCell::name(factorName(std::size_t(*factor))) : SolutionCell());
        table.rows.push_back(std::move(row));
    }
    return table;
}

SolutionTable factorTable(const SchmidLeimanSolution &solution)
{
    SolutionTable table;
    table.columns = {
        {"Factor", "The general factor g, or a first-order factor net of it.", false},
        {"Items", "The variables whose first-order factor it is (all of them for g)."},
        {"Omega", "For g omega total, for a first-order factor omega subscale: the share of its items' sum score "
                  "variance that the factors explain."},
        {"Omega hierarchical", "The share of its items' sum score variance that this factor alone explains."},
        {"H", "Construct replicability: how well its loadings define the factor (Hancock and Mueller).", false},
        {"FD", "Factor determinacy: the correlation of the factor with its best estimate from the variables."},
    };
    const auto row = [&table](const std::string &name, const SchmidLeimanSolution::FactorCoefficients &c) {
        table.rows.push_back({SolutionCell::name(name), SolutionCell::count(c.items), SolutionCell::value(c.omega),
                              SolutionCell::value(c.omegaHierarchical), SolutionCell::value(c.replicability),
                              SolutionCell::value(c.determinacy)});
    };
    row("g", solution.generalFactor);
    for (std::size_t j = 0; j < solution.groupFactors.size(); ++j)
        row(factorName(j), solution.groupFactors[j]);
    return table;
}

} // namespace

SolutionTables TabulateSolution(const SchmidLeimanSolution &solution)
{
    SolutionTables tables;
    tables.variables = variableTable(solution);
    tables.coefficients = {
        {{"ECV", "Explained common variance: the share of the common variance that the general factor explains."},
         SolutionCell::value(solution.explainedCommonVariance)},
        {{"Omega hierarchical", "The share of the sum score's variance that the general factor alone explains."},
         SolutionCell::value(solution.omegaHierarchical)},
        {{"Omega total", "The share of the sum score's variance that all factors together explain."},
         SolutionCell::value(solution.omegaTotal)},
        {{"H", "Construct replicability of the general factor: how well its loadings define it."},
         SolutionCell::value(solution.constructReplicability)},
        {{"PUC", "Percentage of uncontaminated correlations: the share of pairs of variables on different "
                 "first-order factors."},
         SolutionCell::value(solution.percentUncontaminated)},
    };
    tables.factors = factorTable(solution);
    tables.notes = solution.notes;
    return tables;
}
