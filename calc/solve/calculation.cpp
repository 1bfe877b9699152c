#include "calc/solve/calculation.h"

#include "calc/text/count.h"
#include "calc/text/matrix_errors.h"
#include "calc/text/visible_text.h"

#include <charconv>

namespace {

// The input whose text a count's mistake concerns.
CalculationInput countInput(Mistake::Kind kind)
{
    switch (kind) {
    case Mistake::Kind::VariablesOutOfRange:
    case Mistake::Kind::VariablesNotDigits:
        return CalculationInput::VariableCount;
    case Mistake::Kind::FactorsOutOfRange:
    case Mistake::Kind::FactorsNotDigits:
        return CalculationInput::FactorCount;
    default:
        return CalculationInput::SecondOrderCount;
    }
}

CalculationProblem emptyText(CalculationInput input, std::string_view name)
{
    switch (input) {
    case CalculationInput::Pattern:
        return {input, {Mistake::Kind::NoPatternData, "The pattern matrix's text is empty.", std::string(name), {}}};
    case CalculationInput::Loadings:
        return {input,
                {Mistake::Kind::NoLoadingsData, "The second-order loadings' text is empty.", std::string(name), {}}};
    default:
        return {input, {Mistake::Kind::NoFactorCorrelationsData, "The factor correlations' text is empty.",
                        std::string(name), {}}};
    }
}

// Reads Phi and estimates the loadings from it; a failure to read it throws, as any text's does.
std::variant<CalculationProblem, SecondOrderEstimate> estimate(std::int64_t factors,
                                                                const LoadingsFromFactorCorrelations &phi,
                                                                std::string_view name)
{
    if (phi.text.empty())
        return emptyText(CalculationInput::FactorCorrelations, name);
    auto read = ReadFactorCorrelations(phi.text, factors, name);
    if (auto *mistake = std::get_if<Mistake>(&read))
        return CalculationProblem{CalculationInput::FactorCorrelations, std::move(*mistake)};
    auto estimated = EstimateSecondOrderLoadings(std::get<FactorCorrelations>(read), phi.method);
    if (auto *mistake = std::get_if<Mistake>(&estimated))
        return CalculationProblem{CalculationInput::FactorCorrelations, std::move(*mistake)};
    return std::move(std::get<SecondOrderEstimate>(estimated));
}

// The hierarchical solution of the result's matrices, or why it has none.
void solveHierarchically(CalculationResult &result)
{
    std::variant<Mistake, SchmidLeimanSolution> solved;
    try {
        solved = SchmidLeiman(result.matrices);
    } catch (const MatrixException &failure) {
        solved = Mistake::of(failure); // the influences stand; only their solution is lacking
    }
    if (auto *mistake = std::get_if<Mistake>(&solved)) {
        result.noSolutionReason = mistake->kind == Mistake::Kind::LoadingAboveOne ? "a second-order loading is above 1"
                                                                                  : "the loadings are too large";
        result.noSolution = std::move(*mistake);
        return;
    }
    SchmidLeimanSolution &solution = std::get<SchmidLeimanSolution>(solved);
    if (result.estimate) {
        const std::vector<std::string> notes = EstimateNotes(*result.estimate);
        solution.notes.insert(solution.notes.begin(), notes.begin(), notes.end());
    }
    result.tables = TabulateSolution(solution);
    result.solution = std::move(solution);
}

// The result of matrices read or computed: the product and, where asked for, the solution. Throws
// what multiplying throws.
CalculationResult completeResult(InfluenceMatrices matrices, std::optional<SecondOrderEstimate> estimated,
                                 const CalculationRequest &request)
{
    Matrix influence = matrices.pattern * matrices.loadings;
    CalculationResult result{.matrices = std::move(matrices), .influence = std::move(influence),
                             .estimate = std::move(estimated)};
    for (const Matrix *matrix : {&result.matrices.pattern, &result.matrices.loadings})
        result.readingNotes.insert(result.readingNotes.end(), matrix->readingNotes().begin(),
                                   matrix->readingNotes().end());
    if (request.hierarchicalSolution && request.secondOrderFactors == 1)
        solveHierarchically(result);
    return result;
}

std::variant<CalculationProblem, InfluenceCounts> checkedCounts(const CalculationRequest &request)
{
    auto checked = CheckCounts(request.variables, request.factors, request.secondOrderFactors, request.countReading);
    if (auto *mistake = std::get_if<Mistake>(&checked))
        return CalculationProblem{countInput(mistake->kind), std::move(*mistake)};
    return std::get<InfluenceCounts>(checked);
}

} // namespace

std::optional<CalculationProblem> CheckCalculationCounts(const CalculationRequest &request)
{
    auto checked = checkedCounts(request);
    if (auto *problem = std::get_if<CalculationProblem>(&checked))
        return std::move(*problem);
    return std::nullopt;
}

CalculationOutcome Calculate(const CalculationRequest &request)
{
    auto checked = checkedCounts(request);
    if (auto *problem = std::get_if<CalculationProblem>(&checked))
        return std::move(*problem);
    const auto counts = std::get<InfluenceCounts>(checked);

    // The input being read, so that a failure thrown while reading it is put down to it.
    CalculationInput reading = CalculationInput::Pattern;
    try {
        // A pattern taken over must have the counts' shape, as a text must.
        Matrix pattern = request.patternTaken ? *request.patternTaken
                                              : Matrix(counts.variables, counts.factors, request.pattern,
                                                       request.names.pattern);
        if (pattern.rows() != counts.variables || pattern.columns() != counts.factors)
            throw RowColumnMismatch("Expected " + std::to_string(counts.variables) + " rows of "
                                        + std::to_string(counts.factors) + " numbers; the pattern has "
                                        + std::to_string(pattern.rows()) + " of " + std::to_string(pattern.columns())
                                        + ".",
                                    std::string(request.names.pattern), std::nullopt);
        std::optional<Matrix> loadings;
        std::optional<SecondOrderEstimate> estimated;
        if (const auto *given = std::get_if<LoadingsText>(&request.loadings)) {
            // The calculator's order: both matrices are built before either text is found empty.
            reading = CalculationInput::Loadings;
            loadings.emplace(counts.factors, request.secondOrderFactors, given->text, request.names.loadings);
            if (request.pattern.empty() && !request.patternTaken)
                return emptyText(CalculationInput::Pattern, request.names.pattern);
            if (given->text.empty())
                return emptyText(CalculationInput::Loadings, request.names.loadings);
        } else {
            if (request.pattern.empty() && !request.patternTaken)
                return emptyText(CalculationInput::Pattern, request.names.pattern);
            if (const auto *taken = std::get_if<SecondOrderEstimate>(&request.loadings)) {
                estimated = *taken;
            } else {
                reading = CalculationInput::FactorCorrelations;
                auto outcome = estimate(counts.factors, std::get<LoadingsFromFactorCorrelations>(request.loadings),
                                        request.names.factorCorrelations);
                if (auto *problem = std::get_if<CalculationProblem>(&outcome))
                    return std::move(*problem);
                estimated = std::move(std::get<SecondOrderEstimate>(outcome));
            }
            reading = CalculationInput::Loadings;
            loadings = Matrix::fromValues(counts.factors, 1, estimated->loadings);
        }

        reading = CalculationInput::None;
        return completeResult({std::move(pattern), std::move(*loadings)}, std::move(estimated), request);
    } catch (const MatrixException &failure) {
        return CalculationProblem{reading, Mistake::of(failure)};
    }
}

std::variant<CalculationProblem, SecondOrderEstimate> EstimateLoadings(std::string_view factors, CountReading reading,
                                                                       const LoadingsFromFactorCorrelations &phi,
                                                                       std::string_view phiName)
{
    auto count = CheckFactorCount(factors, reading);
    if (auto *mistake = std::get_if<Mistake>(&count))
        return CalculationProblem{CalculationInput::FactorCount, std::move(*mistake)};
    try {
        return estimate(std::get<std::int64_t>(count), phi, phiName);
    } catch (const MatrixException &failure) {
        return CalculationProblem{CalculationInput::FactorCorrelations, Mistake::of(failure)};
    }
}

std::optional<std::uint64_t> seedFromText(std::string_view text)
{
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos || error != std::errc()
        || end != text.data() + text.size())
        return std::nullopt;
    return seed;
}

std::vector<std::string> EstimateNotes(const SecondOrderEstimate &estimate)
{
    std::vector<std::string> notes{estimate.summary()};
    notes.insert(notes.end(), estimate.notes.begin(), estimate.notes.end());
    return notes;
}

namespace {

// The correlation matrix with the counts that go with it: the factors, the observations, and the
// variables where given.
struct ReadCorrelations {
    CorrelationMatrix matrix;
    std::int64_t factors = 0;
    std::optional<std::int64_t> observations;
};

std::variant<CalculationProblem, ReadCorrelations> readCorrelations(const CalculationRequest &request,
                                                                    const CorrelationsRequest &correlations,
                                                                    bool needsFactors)
{
    ReadCorrelations read;
    std::optional<std::int64_t> variables;
    if (!request.variables.empty()) {
        auto checked = CheckCounts(request.variables, std::to_string(kFactorRange.least), 1, request.countReading);
        if (auto *mistake = std::get_if<Mistake>(&checked))
            return CalculationProblem{CalculationInput::VariableCount, std::move(*mistake)};
        variables = std::get<InfluenceCounts>(checked).variables;
    }
    if (needsFactors) {
        auto factors = CheckFactorCount(request.factors, request.countReading);
        if (auto *mistake = std::get_if<Mistake>(&factors))
            return CalculationProblem{CalculationInput::FactorCount, std::move(*mistake)};
        read.factors = std::get<std::int64_t>(factors);
    }
    const std::string_view n = correlations.observations;
    if (!n.empty()) {
        if (n.find_first_not_of("0123456789") != std::string_view::npos)
            return CalculationProblem{CalculationInput::Observations,
                                      {Mistake::Kind::ObservationsNotDigits,
                                       "The number of observations must be a whole number in digits, not \""
                                           + visibleEntry(n) + "\".",
                                       {}, std::nullopt}};
        read.observations = countFromText(n);
    }
    if (correlations.text.empty())
        return CalculationProblem{CalculationInput::Correlations,
                                  {Mistake::Kind::NoCorrelationsData, "The correlation matrix's text is empty.",
                                   std::string(request.names.correlations), std::nullopt}};
    try {
        auto matrix = ReadCorrelationMatrix(correlations.text, variables, request.names.correlations);
        if (auto *mistake = std::get_if<Mistake>(&matrix))
            return CalculationProblem{CalculationInput::Correlations, std::move(*mistake)};
        read.matrix = std::move(std::get<CorrelationMatrix>(matrix));
    } catch (const MatrixException &failure) {
        return CalculationProblem{CalculationInput::Correlations, Mistake::of(failure)};
    }
    // Fewer observations than variables cannot give a positive definite correlation matrix.
    const std::int64_t v = read.matrix.variables();
    if (read.observations && (*read.observations <= v || *read.observations > kMostObservations))
        return CalculationProblem{CalculationInput::Observations,
                                  {Mistake::Kind::ObservationsOutOfRange,
                                   "The number of observations must range from " + std::to_string(v + 1)
                                       + " (more than the " + std::to_string(v) + " variables) to "
                                       + std::to_string(kMostObservations) + ".",
                                   {}, std::nullopt}};
    return read;
}

} // namespace

std::variant<CalculationProblem, AnalysisResult> AnalyseCorrelations(const CalculationRequest &request,
                                                                     const CorrelationsRequest &correlations)
{
    auto read = readCorrelations(request, correlations, true);
    if (auto *problem = std::get_if<CalculationProblem>(&read))
        return std::move(*problem);
    ReadCorrelations &given = std::get<ReadCorrelations>(read);
    if (const auto tooLong = refuseLongRun({given.matrix.variables(), given.factors, correlations.rotation.starts}))
        return CalculationProblem{CalculationInput::Starts, tooLong->mistake};
    AnalysisSettings settings{given.factors, correlations.extraction, correlations.principalAxesStop,
                              correlations.rotation, given.observations};
    auto analysed = Analyse(std::move(given.matrix), settings);
    if (auto *mistake = std::get_if<Mistake>(&analysed))
        return CalculationProblem{mistake->kind == Mistake::Kind::FactorsBeyondVariables ? CalculationInput::FactorCount
                                                                                         : CalculationInput::None,
                                  std::move(*mistake)};
    AnalysisResult result{std::move(std::get<FactorAnalysis>(analysed))};
    const FactorAnalysis &analysis = result.analysis;
    if (!analysis.oblique()) {
        result.noSecondOrder = "The factors of an orthogonal rotation (or none) do not correlate, so there is no "
                               "second-order factor to follow.";
        return result;
    }
    const auto k = analysis.settings.factors;
    const Eigen::MatrixXd &phi = analysis.rotation.phi;
    FactorCorrelations factorCorrelations{k, std::vector<double>(phi.data(), phi.data() + phi.size()), {}, {}};
    auto estimated = EstimateSecondOrderLoadings(factorCorrelations, correlations.secondOrderMethod);
    if (auto *mistake = std::get_if<Mistake>(&estimated)) {
        result.noSecondOrder = mistake->message;
        return result;
    }
    const Eigen::MatrixXd &pattern = analysis.rotation.pattern;
    std::vector<double> values;
    for (Eigen::Index i = 0; i < pattern.rows(); ++i)
        for (Eigen::Index j = 0; j < k; ++j)
            values.push_back(pattern(i, j));
    std::vector<std::string> labels;
    for (std::int64_t i = 0; i < analysis.correlations.variables(); ++i)
        labels.push_back(analysis.correlations.variableName(i));
    try {
        auto &estimate = std::get<SecondOrderEstimate>(estimated);
        InfluenceMatrices matrices{Matrix::fromValues(pattern.rows(), k, std::move(values), std::move(labels)),
                                   Matrix::fromValues(k, 1, estimate.loadings)};
        result.calculation = completeResult(std::move(matrices), std::move(estimate), request);
    } catch (const MatrixException &failure) {
        return CalculationProblem{CalculationInput::None, Mistake::of(failure)};
    }
    return result;
}

std::variant<CalculationProblem, AuditResult> AuditCorrelations(const CalculationRequest &request,
                                                                const CorrelationsRequest &correlations,
                                                                const AuditRequest &audit)
{
    auto read = readCorrelations(request, correlations, true);
    if (auto *problem = std::get_if<CalculationProblem>(&read))
        return std::move(*problem);
    ReadCorrelations &given = std::get<ReadCorrelations>(read);
    const std::int64_t v = given.matrix.variables();
    const std::int64_t k = given.factors;
    if (k >= v)
        return CalculationProblem{CalculationInput::FactorCount, factorsBeyondVariables(k, v)};
    if (const auto tooLong = refuseLongRun({v, k, correlations.rotation.starts, audit.perturbations, true}))
        return CalculationProblem{tooLong->redrawings ? CalculationInput::Redrawings : CalculationInput::Starts,
                                  tooLong->mistake};
    if (audit.pattern.empty())
        return CalculationProblem{CalculationInput::Pattern,
                                  {Mistake::Kind::NoPatternData, "The published pattern's text is empty.",
                                   std::string(request.names.pattern), std::nullopt}};
    AuditResult result;
    result.correlations = std::move(given.matrix);
    try {
        result.pattern = ReadPrintedTable(audit.pattern, v, k, request.names.pattern);
    } catch (const MatrixException &failure) {
        return CalculationProblem{CalculationInput::Pattern, Mistake::of(failure)};
    }
    if (!audit.phi.empty()) {
        try {
            result.phi = ReadPrintedTable(audit.phi, k, k, request.names.factorCorrelations, true);
        } catch (const MatrixException &failure) {
            return CalculationProblem{CalculationInput::FactorCorrelations, Mistake::of(failure)};
        }
    }
    for (std::int64_t i = 0; i < v; ++i) {
        const auto row = static_cast<std::size_t>(i);
        result.rowNames.push_back(row < result.pattern.labels.size() && !result.pattern.labels[row].empty()
                                      ? result.pattern.labels[row]
                                      : result.correlations.variableName(i));
    }
    AnalysisSettings settings{k, correlations.extraction, correlations.principalAxesStop, correlations.rotation,
                              given.observations};
    auto audited = AuditPublishedTable(result.correlations, settings, result.pattern, result.phi);
    if (auto *mistake = std::get_if<Mistake>(&audited))
        return CalculationProblem{CalculationInput::FactorCount, std::move(*mistake)};
    result.audit = std::move(std::get<Audit>(audited));
    if (audit.perturbations > 0 && !result.audit.candidates.empty()) {
        const AuditCandidate &best = result.audit.candidates.front();
        result.sensitivity = PerturbAnalysis(result.correlations, k, best.convention, best, audit.perturbations,
                                             correlations.rotation.seed, correlations.secondOrderMethod);
    }
    return result;
}

std::variant<CalculationProblem, FactorCountResult> SuggestFactors(const CalculationRequest &request,
                                                                   const CorrelationsRequest &correlations,
                                                                   ParallelSettings parallel)
{
    auto read = readCorrelations(request, correlations, false);
    if (auto *problem = std::get_if<CalculationProblem>(&read))
        return std::move(*problem);
    ReadCorrelations &given = std::get<ReadCorrelations>(read);
    FactorCountSuggestion suggestion = SuggestFactorCount(given.matrix.values, given.observations, parallel);
    return FactorCountResult{std::move(given.matrix), std::move(suggestion)};
}
