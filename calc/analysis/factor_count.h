#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How many factors a correlation matrix holds, by three rules that are often printed together.

struct ParallelAnalysis {
    int simulations = 0;
    double quantile = 0;    // of the random eigenvalues compared with, 0.95
    std::uint64_t seed = 0;
    Eigen::VectorXd random; // that quantile of each random eigenvalue, largest first
    std::int64_t suggested = 0; // the leading eigenvalues of R above their random quantile
};

struct FactorCountSuggestion {
    Eigen::VectorXd eigenvalues;      // of R, largest first
    std::int64_t aboveOne = 0;        // Kaiser's rule, for comparison
    Eigen::VectorXd averagePartial;   // MAP: the mean squared partial correlation after m = 0, 1, ...
                                      // principal components
    std::int64_t mapSuggested = 0;    // the m where it is smallest
    std::optional<ParallelAnalysis> parallel; // with N observations
};

struct ParallelSettings {
    int simulations = 100;
    double quantile = 0.95;
    std::uint64_t seed = 1;
};

// Horn's parallel analysis simulates N observations of v uncorrelated normal variables (as their
// correlation matrix, at a cost that does not grow with N).
FactorCountSuggestion SuggestFactorCount(const Eigen::MatrixXd &correlations, std::optional<std::int64_t> observations,
                                         ParallelSettings settings = {});
