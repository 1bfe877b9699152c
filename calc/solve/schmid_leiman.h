#pragma once

#include "calc/solve/influence.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The Schmid-Leiman solution of a two-level factor model with one second-order factor, computed
// from the first-order pattern matrix P1 (v by f) and the second-order loadings P2 (f by 1)
// exactly as entered, for standardized variables.
struct SchmidLeimanSolution {
    std::int64_t variables = 0;
    std::int64_t factors = 0;
    std::vector<std::string> variableNames; // the rows' labels in the pattern text, or V1, V2, ...
    std::vector<double> general;      // g: each variable's loading on the general factor
    std::vector<double> residualized; // v by f, row by row: first-order loadings net of the general factor
    std::vector<double> communality;  // h2
    std::vector<double> uniqueness;   // u2
    std::vector<std::optional<double>> generalShare; // p2; none where h2 is 0

    std::optional<double> explainedCommonVariance; // ECV
    std::optional<double> omegaHierarchical;
    std::optional<double> omegaTotal;
    std::optional<double> constructReplicability; // H of the general factor

    // Each variable's first-order factor: the one of its largest pattern coefficient in absolute
    // value (the first on a tie); none for a row of zeros.
    std::vector<std::optional<std::int64_t>> assignedFactor;

    // What the solution says about one factor. Omega is omega total for the general factor and
    // omega subscale for a first-order factor; omega hierarchical likewise its subscale form.
    struct FactorCoefficients {
        std::int64_t items = 0;
        std::optional<double> omega;
        std::optional<double> omegaHierarchical;
        std::optional<double> replicability; // H
        std::optional<double> determinacy;   // FD
    };
    FactorCoefficients generalFactor;
    std::vector<FactorCoefficients> groupFactors; // F1* ... Ff*
    std::optional<double> percentUncontaminated;  // PUC

    // What a reader of the table must know about its boundary cases, one sentence each.
    std::vector<std::string> notes;

    double residualizedAt(std::int64_t variable, std::int64_t factor) const
    {
        return residualized[static_cast<std::size_t>(variable * factors + factor)];
    }
};

// Refuses, with a message naming the factor and its value, a second-order loading above 1 in
// absolute value: it would leave the first-order factor a negative share of its own variance.
// Throws RowColumnMismatch unless the loadings are one column matching the pattern's, and
// OverflowOrUnderflowException when a value cannot be held in a double.
std::variant<Mistake, SchmidLeimanSolution> SchmidLeiman(const InfluenceMatrices &matrices);
