#pragma once

#include "calc/analysis/analysis.h"
#include "calc/analysis/factor_count.h"
#include "calc/solve/factor_correlations.h"
#include "calc/solve/influence.h"
#include "calc/solve/run_length.h"
#include "calc/solve/schmid_leiman.h"
#include "calc/solve/sensitivity.h"
#include "calc/solve/solution_tables.h"
#include "calc/text/mistake.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The one way into the calculation for every front end (the calculator window, varnex-calc and the
// page): typed inputs in, one outcome out. The outcome is a problem that names the input at fault
// by the enum below, or the result. Every failure of reading or computing is caught here, once;
// the front ends only map an input to their field or option and words, and render the result.

// The inputs, as a front end maps them to its fields, options or files.
enum class CalculationInput {
    None,               // no input is at fault: the inputs were read, the computation failed
    VariableCount,
    FactorCount,
    SecondOrderCount,
    Pattern,
    Loadings,
    FactorCorrelations, // in place of the loadings: Phi, from which they are estimated
    Correlations,       // in place of both matrices: the variables' correlations, to analyse
    Observations,       // the number of observations behind the correlations
    Starts,             // the random starts of the rotations
    Redrawings,         // an audit's redrawings of the correlation matrix
};

// The loadings, as the user gave them: a text, an estimate the user took over from the factor
// correlations (numbers, every digit, with what the estimate says), or the factor correlations
// themselves, to estimate them from.
struct LoadingsText {
    std::string_view text;
};
struct LoadingsFromFactorCorrelations {
    std::string_view text;
    EstimationMethod method = EstimationMethod::MinimumResidual;
};
using LoadingsInput = std::variant<LoadingsText, SecondOrderEstimate, LoadingsFromFactorCorrelations>;

// How the user knows each text (a field's caption, a file's name): messages and notes about a text
// start with its name. An empty name adds nothing.
struct InputNames {
    std::string_view pattern{};
    std::string_view loadings{};
    std::string_view factorCorrelations{};
    std::string_view correlations{};
};

struct CalculationRequest {
    std::string_view variables{}; // the counts, as typed
    std::string_view factors{};
    CountReading countReading = CountReading::Truncating;
    std::int64_t secondOrderFactors = 1;
    std::string_view pattern{};
    // A pattern taken over as numbers (from an analysis of a correlation matrix), with its rows'
    // labels: where given, `pattern` is only the text that shows it, and is not read.
    std::optional<Matrix> patternTaken{};
    LoadingsInput loadings = LoadingsText{};
    bool hierarchicalSolution = true; // with one second-order factor only
    InputNames names{};
};

// What stops a calculation: the input at fault, and the mistake (its kind, its words, the input's
// name and the stretch of its text at fault).
struct CalculationProblem {
    CalculationInput input = CalculationInput::None;
    Mistake mistake;
};

struct CalculationResult {
    InfluenceMatrices matrices; // as read, with the rows' labels
    Matrix influence;           // the product: v rows, one column per second-order factor
    std::vector<std::string> readingNotes{};    // what reading the texts set aside
    std::optional<SecondOrderEstimate> estimate{}; // the loadings' estimate, where they were estimated
    // The hierarchical solution, where one was asked for and exists: its notes begin with what
    // reading set aside and what the estimate says.
    std::optional<SchmidLeimanSolution> solution{};
    std::optional<SolutionTables> tables{};
    // Why there is no solution, where one was asked for: the mistake, and its reason in a few words
    // for a place that has no room for more ("a second-order loading is above 1").
    std::optional<Mistake> noSolution{};
    std::string noSolutionReason{};
};

using CalculationOutcome = std::variant<CalculationProblem, CalculationResult>;

// Reads and checks the counts alone, without any matrix text, so that a caller can refuse bad
// counts before it reads a file. The first failed check speaks.
std::optional<CalculationProblem> CheckCalculationCounts(const CalculationRequest &request);

// The Calculate command: the counts, both matrices (or the loadings estimated from Phi), the
// influences and, where asked for, the hierarchical solution.
CalculationOutcome Calculate(const CalculationRequest &request);

// The loadings of one second-order factor estimated from the factor correlations (Phi) for
// `factors` first-order factors, given as typed.
std::variant<CalculationProblem, SecondOrderEstimate> EstimateLoadings(std::string_view factors, CountReading reading,
                                                                       const LoadingsFromFactorCorrelations &phi,
                                                                       std::string_view phiName = {});

// What an estimate says of the loadings, one sentence each: how they were estimated with the fit,
// then its notes. The solution's notes begin with them.
std::vector<std::string> EstimateNotes(const SecondOrderEstimate &estimate);

// The analysis of a correlation matrix, in place of the pattern and the loadings: K factors (the
// request's factor count) extracted and rotated, then, where the factors correlate, the loadings
// of one second-order factor estimated from their correlations and the calculation run on the
// pattern and those loadings as though they had been given. The request's variable count may be
// empty; given, it must be the matrix's.
struct CorrelationsRequest {
    std::string_view text{};
    std::string_view observations{}; // as typed; empty for none
    ExtractionMethod extraction = ExtractionMethod::MinimumResidual;
    PrincipalAxesStop principalAxesStop{};
    RotationSettings rotation{};
    EstimationMethod secondOrderMethod = EstimationMethod::MinimumResidual;
};

inline constexpr int kMostPerturbations = 100000; // an audit's redrawings
// The seed of the random starts and the simulations, read alike by every front end: a whole
// number in digits from 0 to kMostSeed, so that the seed of any run can be given again anywhere.
// None where the text is no such number.
inline constexpr std::uint64_t kMostSeed = 18446744073709551615u; // 2^64 - 1
std::optional<std::uint64_t> seedFromText(std::string_view text);
// The number of observations: far beyond any study's (parallel analysis costs the same for any).
inline constexpr std::int64_t kMostObservations = 1'000'000'000;

struct AnalysisResult {
    FactorAnalysis analysis;
    // Where the factors correlate and one second-order factor fits them: the calculation on the
    // rotated pattern and the estimated loadings. Otherwise none, and why.
    std::optional<CalculationResult> calculation{};
    std::string noSecondOrder{};
};

std::variant<CalculationProblem, AnalysisResult> AnalyseCorrelations(const CalculationRequest &request,
                                                                     const CorrelationsRequest &correlations);

// A published table checked against the paper's correlation matrix: every convention of the
// audit (the request's factor count, the correlations' rotation starts and seed), ranked; then the
// best one's result redrawn within the matrix's printed rounding `perturbations` times (none for 0).
// The published pattern is the request's Pattern input, its Phi (optional) the FactorCorrelations.
struct AuditRequest {
    std::string_view pattern{};
    std::string_view phi{}; // empty for none
    int perturbations = 200;
};

struct AuditResult {
    CorrelationMatrix correlations;
    PrintedTable pattern;
    std::optional<PrintedTable> phi;
    Audit audit;
    std::vector<std::string> rowNames; // the published pattern's labels, or the matrix's names
    std::optional<Sensitivity> sensitivity; // of the best candidate, where perturbations were asked for
};

std::variant<CalculationProblem, AuditResult> AuditCorrelations(const CalculationRequest &request,
                                                                const CorrelationsRequest &correlations,
                                                                const AuditRequest &audit);

// The number of factors suggested for a correlation matrix (eigenvalues, MAP, parallel analysis
// where the number of observations is given).
struct FactorCountResult {
    CorrelationMatrix correlations;
    FactorCountSuggestion suggestion;
};
std::variant<CalculationProblem, FactorCountResult> SuggestFactors(const CalculationRequest &request,
                                                                   const CorrelationsRequest &correlations,
                                                                   ParallelSettings parallel = {});
