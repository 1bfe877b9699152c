#pragma once

#include "calc/analysis/analysis.h"
#include "calc/analysis/factor_count.h"
#include "calc/solve/analysis_tables.h"
#include "calc/solve/calculation.h"
#include "calc/solve/influence.h"
#include "calc/solve/schmid_leiman.h"

#include <string>
#include <string_view>

// What a report shows: the two matrix texts as they were entered, under their names, and what
// was computed from them.
struct ReportInput {
    std::string_view patternName;
    std::string_view patternText;
    std::string_view loadingsName;
    std::string_view loadingsText;
    const InfluenceMatrices &matrices;
    const SchmidLeimanSolution &solution;
    // Where the pattern and the loadings came from a correlation matrix (the pattern's text is then
    // the matrix, and the loadings have no text): its analysis, as tables.
    const AnalysisTables *analysis = nullptr;
    // The solution's tables, as the result carries them; tabulated here where none are given.
    const SolutionTables *tables = nullptr;
};

// One self-contained HTML page (inline CSS and SVG; no script, nothing fetched): the inputs, the
// influences, the whole Schmid-Leiman table with the per-factor block and the notes, the path
// diagram, the variance of each variable, and the sources of the formulas.
std::string FormatReport(const ReportInput &input);

// The number of factors a correlation matrix suggests: the matrix, the table of eigenvalues,
// random quantiles and average partials, what each rule suggests, and the scree plot.
std::string FormatFactorCountReport(std::string_view name, std::string_view text,
                                    const FactorCountSuggestion &suggestion);

// An audit of a published table: the three texts, the verdict, the conventions ranked (those that
// reproduce the table marked), the printed pattern and Phi with each cell the best convention does
// not reproduce within its rounding highlighted (what it gives in the cell's title), and the
// intervals of the redrawing with their notes.
struct AuditReportInput {
    std::string_view correlationsName;
    std::string_view correlationsText;
    std::string_view patternName;
    std::string_view patternText;
    std::string_view phiName; // empty for none
    std::string_view phiText;
    const AuditResult &result;
};

std::string FormatAuditReport(const AuditReportInput &input);
