#include "calc/solve/analysis_tables.h"

#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>

namespace {

std::string factorName(Eigen::Index j)
{
    return "F" + std::to_string(j + 1);
}

SolutionTable variablesTable(const FactorAnalysis &analysis, const Eigen::MatrixXd &values, bool communalities)
{
    SolutionTable table;
    table.columns.push_back({"Variable", "The variable, by its label in the correlation matrix or its place."});
    for (Eigen::Index j = 0; j < values.cols(); ++j)
        table.columns.push_back({factorName(j),
                                 communalities ? "Its pattern coefficient on factor " + std::to_string(j + 1)
                                                   + ": the factor's direct weight in it."
                                               : "Its correlation with factor " + std::to_string(j + 1) + ".",
                                 j == 0});
    if (communalities)
        table.columns.push_back({"h2", "Its communality: the share of its variance that the factors explain."});
    const Eigen::VectorXd h2 = analysis.communalities();
    for (Eigen::Index i = 0; i < values.rows(); ++i) {
        std::vector<SolutionCell> row{SolutionCell::name(analysis.correlations.variableName(i))};
        for (Eigen::Index j = 0; j < values.cols(); ++j)
            row.push_back(SolutionCell::value(values(i, j)));
        if (communalities)
            row.push_back(SolutionCell::value(h2(i)));
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The decimals a cell was printed with, from half a unit of its last digit; -1 where it was
// printed with an exponent to more than a double's digits.
int printedDecimals(double rounding)
{
    const double decimals = std::round(-std::log10(2 * rounding));
    return decimals <= 17 ? std::max(0, int(decimals)) : -1;
}

// A published table as printed, its rows named by `rowNames` (Phi's by its printed labels, or the
// factors' numbers).
SolutionTable printedTable(const PrintedTable &printed, const std::vector<std::string> &rowNames, bool phi)
{
    SolutionTable table;
    table.columns.push_back({phi ? "Factor" : "Variable", {}});
    for (Eigen::Index j = 0; j < printed.values.cols(); ++j)
        table.columns.push_back({factorName(j), "As printed."});
    for (Eigen::Index i = 0; i < printed.values.rows(); ++i) {
        const auto row = std::size_t(i);
        const bool labelled = row < printed.labels.size() && !printed.labels[row].empty();
        table.rows.push_back({SolutionCell::name(!phi ? rowNames[row] : labelled ? printed.labels[row] : factorName(i))});
        for (Eigen::Index j = 0; j < printed.values.cols(); ++j) {
            const int decimals = printedDecimals(printed.rounding(i, j));
            table.rows.back().push_back(decimals < 0 ? SolutionCell::value(printed.values(i, j))
                                                     : SolutionCell::printed(printed.values(i, j), decimals));
        }
    }
    return table;
}

std::string factors(std::int64_t count)
{
    return std::to_string(count) + (count == 1 ? " factor" : " factors");
}

} // namespace

AnalysisTables TabulateAnalysis(const FactorAnalysis &analysis)
{
    const Rotation &rotation = analysis.rotation;
    AnalysisTables tables;
    const auto &observations = analysis.settings.observations;
    tables.summary = std::to_string(analysis.correlations.variables()) + " variables, "
        + factors(analysis.settings.factors) + (observations ? ", " + std::to_string(*observations) + " observations" : "");
    tables.settings = extractionName(analysis.settings.extraction) + " extraction; "
        + rotationName(analysis.settings.rotation.method) + " rotation ("
        + rotationSettingsText(analysis.settings.rotation) + ")";
    tables.pattern = variablesTable(analysis, rotation.pattern, true);
    tables.structure = variablesTable(analysis, rotation.structure(), false);
    tables.phi.columns.push_back({"Factor", "The factor.", false});
    for (Eigen::Index j = 0; j < rotation.phi.cols(); ++j)
        tables.phi.columns.push_back({factorName(j), "Its correlation with factor " + std::to_string(j + 1) + ".", false});
    for (Eigen::Index i = 0; i < rotation.phi.rows(); ++i) {
        std::vector<SolutionCell> row{SolutionCell::name(factorName(i))};
        for (Eigen::Index j = 0; j < rotation.phi.cols(); ++j)
            row.push_back(SolutionCell::value(rotation.phi(i, j)));
        tables.phi.rows.push_back(std::move(row));
    }

    tables.fit.push_back({{"RMSR", "The root mean square of the residual correlations, off the diagonal."},
                          SolutionCell::value(analysis.fit.rmsr)});
    if (const auto &chi = analysis.fit.chiSquare) {
        tables.fit.push_back({{"Chi-square", "The likelihood-ratio test of the model, with Bartlett's correction."},
                              SolutionCell::value(chi->chiSquare)});
        tables.fit.push_back({{"df", "Its degrees of freedom."}, SolutionCell::count(chi->degreesOfFreedom)});
        tables.fit.push_back({{"p", "The probability of a chi-square this large if the model held."},
                              SolutionCell::value(chi->p)});
        tables.fit.push_back({{"RMSEA", "The root mean square error of approximation."}, SolutionCell::value(chi->rmsea)});
        tables.fit.push_back({{"TLI", "The Tucker-Lewis index, against uncorrelated variables."},
                              SolutionCell::value(chi->tli)});
    }
    if (!rotation.minima.empty() && analysis.settings.rotation.method != RotationMethod::Promax) {
        tables.search.push_back({{"Criterion", "The rotation's criterion at the best minimum."},
                                 SolutionCell::value(rotation.criterion)});
        tables.search.push_back({{"Starts", "The rotation's starts: the identity and the random ones."},
                                 SolutionCell::count(rotation.starts)});
        tables.search.push_back({{"Converged", "The starts that ended at a minimum."},
                                 SolutionCell::count(rotation.converged)});
        tables.search.push_back({{"Minima", "The distinct minima the starts ended in."},
                                 SolutionCell::count(std::int64_t(rotation.minima.size()))});
        tables.search.push_back({{"Share at the best", "The share of the starts that reached the best minimum."},
                                 SolutionCell::value(double(rotation.minima.front().starts) / rotation.starts)});
    }
    tables.notes = analysis.notes;
    tables.patternRows = FormatMatrixRows(rotation.pattern);
    tables.phiRows = FormatMatrixRows(rotation.phi);
    return tables;
}

FactorCountTables TabulateFactorCount(const FactorCountSuggestion &suggestion)
{
    FactorCountTables tables;
    const auto &parallel = suggestion.parallel;
    tables.table.columns = {{"Factor", "The number of the eigenvalue, and of the components removed."},
                            {"Eigenvalue", "The eigenvalue of the correlation matrix."}};
    if (parallel)
        tables.table.columns.push_back(
            {"Random " + formatMatrixValue(parallel->quantile * 100) + "%",
             "That quantile of the eigenvalue among correlation matrices of uncorrelated normal data."});
    tables.table.columns.push_back(
        {"Average partial", "MAP: the mean squared partial correlation after removing this many components."});
    const Eigen::Index v = suggestion.eigenvalues.size();
    for (Eigen::Index m = 0; m < v; ++m) {
        std::vector<SolutionCell> row{SolutionCell::count(m + 1), SolutionCell::value(suggestion.eigenvalues(m))};
        if (parallel)
            row.push_back(SolutionCell::value(parallel->random(m)));
        row.push_back(m + 1 < suggestion.averagePartial.size() ? SolutionCell::value(suggestion.averagePartial(m + 1))
                                                               : SolutionCell());
        tables.table.rows.push_back(std::move(row));
    }
    if (parallel)
        tables.suggestions.push_back(
            "Parallel analysis suggests " + factors(parallel->suggested) + ": the eigenvalues above the "
            + formatMatrixValue(parallel->quantile * 100) + "% quantile of " + std::to_string(parallel->simulations)
            + " simulations of uncorrelated normal data (seed " + std::to_string(parallel->seed) + ").");
    tables.suggestions.push_back("Velicer's MAP suggests " + factors(suggestion.mapSuggested)
                                 + ": the average squared partial correlation is smallest after removing that many "
                                   "components.");
    tables.suggestions.push_back(std::to_string(suggestion.aboveOne)
                                 + " eigenvalues are above 1 (Kaiser's rule, which tends to suggest too many).");
    return tables;
}

AuditTables TabulateAudit(const Audit &audit, const std::vector<std::string> &rowNames,
                          const std::optional<Sensitivity> &sensitivity, const PrintedTable *pattern,
                          const PrintedTable *phi)
{
    AuditTables tables;
    if (pattern)
        tables.printedPattern = printedTable(*pattern, rowNames, false);
    if (phi)
        tables.printedPhi = printedTable(*phi, rowNames, true);
    tables.ranking.columns = {
        {"extraction", "How the factors were extracted: " + listed(AuditedExtractions()) + "."},
        {"rotation", "The rotation's criterion."},
        {"settings", "The rotation's settings."},
        {"minimum", "Which of the rotation's distinct minima, 1 for the best."},
        {"max_difference", "The largest absolute difference from a printed cell."},
        {"rms_difference", "The root mean square of the differences from the printed cells."},
        {"cells_beyond_rounding", "The printed cells that differ by more than half a unit of their last digit."}};
    for (const AuditCandidate &candidate : audit.candidates)
        tables.ranking.rows.push_back({SolutionCell::name(candidate.convention.extractionText()),
                                       SolutionCell::name(rotationName(candidate.convention.rotation.method)),
                                       SolutionCell::name(candidate.convention.settingsText()),
                                       SolutionCell::count(candidate.minimum),
                                       SolutionCell::value(candidate.maxDifference),
                                       SolutionCell::value(candidate.rmsDifference),
                                       SolutionCell::count(static_cast<std::int64_t>(candidate.beyondRounding.size()))});
    tables.verdict = audit.verdict(rowNames);
    tables.notes = audit.notes;
    tables.notes.push_back(principalAxesStopText());
    if (!sensitivity)
        return tables;

    tables.sensitivity.columns = {{"quantity", "What was computed again on each redrawn matrix."},
                                  {"point", "Its value on the matrix as printed."},
                                  {"p2.5", "The 2.5% point of its values on the redrawn matrices."},
                                  {"p97.5", "The 97.5% point."}};
    const auto add = [&](std::string name, const Interval &interval) {
        tables.sensitivity.rows.push_back({SolutionCell::name(std::move(name)), SolutionCell::value(interval.point),
                                           SolutionCell::value(interval.low), SolutionCell::value(interval.high)});
    };
    if (sensitivity->omegaHierarchical) {
        add("omega hierarchical", *sensitivity->omegaHierarchical);
        add("omega total", *sensitivity->omegaTotal);
        add("ECV", *sensitivity->explainedCommonVariance);
        for (std::size_t i = 0; i < sensitivity->general.size(); ++i)
            add("g " + rowNames[i], sensitivity->general[i]);
    }
    const std::size_t k = rowNames.empty() ? 0 : sensitivity->loadings.size() / rowNames.size();
    for (std::size_t cell = 0; cell < sensitivity->loadings.size(); ++cell)
        add(rowNames[cell / k] + " F" + std::to_string(cell % k + 1), sensitivity->loadings[cell]);
    tables.notes.push_back(
        "The correlation matrix was redrawn " + std::to_string(sensitivity->draws)
        + " times uniformly within each cell's printed rounding (half a unit of its last digit, or of its column's "
          "for a cell printed without decimals; "
        + std::to_string(sensitivity->notPositiveDefinite)
        + " draws that were no correlation matrix drawn again) and analysed by the best convention, its rotation from "
        + (sensitivity->rotationStarts == 0 ? std::string("the identity alone")
                                            : "the identity and " + std::to_string(sensitivity->rotationStarts)
                                                  + " random starts")
        + ", following the minimum nearest the table's (at most "
        + formatFixed(sensitivity->largestStray, 3) + " from it in any loading).");
    if (sensitivity->withoutSecondOrder > 0)
        tables.notes.push_back(std::to_string(sensitivity->withoutSecondOrder)
                               + " redrawn matrices gave factor correlations that no second-order factor fits; "
                                 "the coefficients leave them out.");
    return tables;
}

std::string FormatMatrixRows(const Eigen::MatrixXd &matrix)
{
    std::string text;
    for (Eigen::Index i = 0; i < matrix.rows(); ++i) {
        for (Eigen::Index j = 0; j < matrix.cols(); ++j)
            text += (j > 0 ? "\t" : "") + formatExactly(matrix(i, j));
        text += '\n';
    }
    return text;
}
