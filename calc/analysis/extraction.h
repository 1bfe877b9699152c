#pragma once

#include "calc/analysis/correlation_matrix.h"
#include "calc/analysis/methods.h"

#include <Eigen/Dense>

#include <cstdint>
#include <string>
#include <vector>

// Factors extracted from a correlation matrix R: the unrotated loadings A (v by K) with
// R ~ A A' + Psi off the diagonal, each method to a tight optimum.

// The method's name as the command line and the report give it: "minres", "ml", "paf".
std::string extractionName(ExtractionMethod method);

struct Extraction {
    ExtractionMethod method = ExtractionMethod::MinimumResidual;
    Eigen::MatrixXd loadings;     // A: the principal axes of R - Psi, each column summing to more than 0
    Eigen::VectorXd uniquenesses; // Psi
    double criterion = 0;         // the objective at the end: least squares (1/2 the sum of squared
                                  // residuals off the diagonal) or the likelihood's F
    double gradientNorm = 0;      // of the objective in Psi at the end (the communalities' last change for stopped principal axes)
    int iterations = 0;
    bool converged = false;
    int starts = 1;  // least squares and maximum likelihood: the starts tried
    int minima = 1;  // the distinct minima they ended in
    std::vector<std::int64_t> heywood; // variables with a communality of 1 or above, or held at the bound
    std::vector<std::string> notes;    // one sentence each: how it ended, Heywood cases

    Eigen::VectorXd communalities() const { return loadings.rowwise().squaredNorm(); }
};

// The uniqueness at which maximum likelihood holds a variable that it would explain wholly (a
// Heywood case): the likelihood has no maximum inside. The common programs hold it at 0.005 and so
// report a worse fit.
inline constexpr double kSmallestUniqueness = 1e-6;

// Extracts `factors` factors (1 to v - 1). The least squares and principal axes solutions are not
// bounded: a communality above 1 is kept and noted.
Extraction Extract(const CorrelationMatrix &correlations, std::int64_t factors, ExtractionMethod method,
                   PrincipalAxesStop stop = {});
