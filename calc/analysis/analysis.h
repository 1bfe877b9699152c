#pragma once

#include "calc/analysis/correlation_matrix.h"
#include "calc/analysis/extraction.h"
#include "calc/analysis/fit.h"
#include "calc/analysis/rotation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A factor analysis of a correlation matrix: K factors extracted, rotated, and their fit.

struct AnalysisSettings {
    std::int64_t factors = 0;
    ExtractionMethod extraction = ExtractionMethod::MinimumResidual;
    PrincipalAxesStop principalAxesStop{};
    RotationSettings rotation{};
    std::optional<std::int64_t> observations{}; // N, for the chi-square and parallel analysis
};

struct FactorAnalysis {
    CorrelationMatrix correlations;
    AnalysisSettings settings;
    Extraction extraction;
    Rotation rotation;
    FactorFit fit;
    std::vector<std::string> notes; // of the matrix, the extraction, the rotation and the fit, in that order

    Eigen::MatrixXd structure() const { return rotation.structure(); }
    Eigen::VectorXd communalities() const { return extraction.communalities(); }
    // Whether the factors correlate, so that a second-order factor can be sought.
    bool oblique() const { return !isOrthogonal(settings.rotation.method); }
};

// K factors from v variables, K not below v.
Mistake factorsBeyondVariables(std::int64_t factors, std::int64_t variables);

// Refuses, as a FactorsBeyondVariables mistake, K not below v (the caller has checked its range);
// as AnalysisFailed a rotation that found no minimum.
std::variant<Mistake, FactorAnalysis> Analyse(CorrelationMatrix correlations, const AnalysisSettings &settings);
