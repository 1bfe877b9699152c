#pragma once

#include "calc/analysis/audit.h"
#include "calc/solve/factor_correlations.h"

#include <Eigen/Dense>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How firm a result is, given that the correlation matrix was printed rounded: the matrix drawn
// again and again uniformly within the rounding of each printed cell, the same analysis redone on
// each, and the spread of what it gives.

// A value and the 2.5% and 97.5% points of its redrawn values (R's default quantiles, type 7),
// widened to the value itself where it lies beyond them.
struct Interval {
    double point = 0;
    double low = 0;
    double high = 0;
};

// The interval of `point` from its redrawn values, in any order; the point alone where there are none.
Interval redrawnInterval(double point, std::vector<double> values);

struct Sensitivity {
    int draws = 0;             // matrices analysed
    int notPositiveDefinite = 0; // matrices drawn and refused as no correlation matrix, drawn again
    int withoutSecondOrder = 0;  // draws whose Phi no second-order factor fits (left out of the coefficients)
    Eigen::Index rotationStarts = 0;
    // The pattern's loadings, in the columns' order of the reference, row by row.
    std::vector<Interval> loadings;
    // Of the Schmid-Leiman solution, where the reference has one.
    std::optional<Interval> omegaHierarchical;
    std::optional<Interval> omegaTotal;
    std::optional<Interval> explainedCommonVariance;
    std::vector<Interval> general; // each variable's loading on the general factor
    double largestStray = 0;       // the largest distance of a draw's pattern from the reference's
};

// The random starts each redrawn matrix's rotation gets (besides the identity): the minimum that
// follows the reference is taken among those found.
inline constexpr int kPerturbationStarts = 10;

// Redraws `correlations` `draws` times (seeded), analyses each by `convention`, follows the minimum
// nearest to `reference` (a pattern and Phi, its columns in the order wanted), and estimates the
// second-order loadings from Phi by `method`.
Sensitivity PerturbAnalysis(const CorrelationMatrix &correlations, std::int64_t factors,
                            const AuditConvention &convention, const AuditCandidate &reference, int draws,
                            std::uint64_t seed, EstimationMethod method);
