#pragma once

#include "calc/analysis/analysis.h"
#include "calc/analysis/audit.h"
#include "calc/analysis/factor_count.h"
#include "calc/solve/sensitivity.h"
#include "calc/solve/solution_tables.h"

#include <string>
#include <vector>

// A factor analysis of a correlation matrix as tables of typed cells, rendered by the report, the
// window and the page as the hierarchical solution's are.
struct AnalysisTables {
    std::string summary;  // "9 variables, 3 factors, 213 observations"
    std::string settings; // "minres extraction; oblimin rotation (gamma 0, Kaiser normalisation)"
    // Both, as one sentence says them: "9 variables, 3 factors, 213 observations: minres ...".
    std::string sentence() const { return summary + ": " + settings; }
    SolutionTable pattern;   // Variable, F1 ... FK, h2: the rotated pattern and the communalities
    SolutionTable structure; // Variable, F1 ... FK: each variable's correlation with each factor
    SolutionTable phi;       // Factor, F1 ... FK: the factors' correlations
    std::vector<SolutionCoefficient> fit;    // RMSR; chi-square, df, p, RMSEA, TLI with N for ml
    std::vector<SolutionCoefficient> search; // the rotation's search: starts, minima, the best's share
    std::vector<std::string> notes;
    std::string patternRows; // the pattern and Phi as FormatMatrixRows writes them, every digit
    std::string phiRows;
};

AnalysisTables TabulateAnalysis(const FactorAnalysis &analysis);

// The suggestion of the number of factors as a table: Factor, Eigenvalue, the random quantile
// (with N), the average partial of MAP; and one sentence per rule.
struct FactorCountTables {
    SolutionTable table;
    std::vector<std::string> suggestions;
};

FactorCountTables TabulateFactorCount(const FactorCountSuggestion &suggestion);

// An audit of a published table as tables: the conventions ranked (extraction, rotation,
// settings, minimum, max_difference, rms_difference, cells_beyond_rounding), the verdict, and
// where the result was redrawn within the matrix's rounding, each quantity's point value and its
// 2.5% and 97.5% points (quantity, point, p2.5, p97.5) with what the redrawing says.
struct AuditTables {
    SolutionTable ranking;
    std::string verdict;
    SolutionTable sensitivity; // no rows without a redrawing
    std::vector<std::string> notes;
    // The published tables as printed (Variable or Factor, F1 ... FK), each cell with the decimals
    // it was printed with; no Phi where none was given.
    SolutionTable printedPattern;
    SolutionTable printedPhi;
};

AuditTables TabulateAudit(const Audit &audit, const std::vector<std::string> &rowNames,
                          const std::optional<Sensitivity> &sensitivity, const PrintedTable *pattern = nullptr,
                          const PrintedTable *phi = nullptr);

// A matrix's rows as text: its values separated by tabs, one row per line (LF), every digit.
std::string FormatMatrixRows(const Eigen::MatrixXd &matrix);
