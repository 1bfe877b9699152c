#pragma once

#include "calc/analysis/methods.h"
#include "calc/text/matrix_errors.h"
#include "calc/text/mistake.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The second-order loadings estimated from what papers print: the first-order factors'
// correlations Phi (f by f), fitted by one factor, Phi ~ lambda lambda' off the diagonal.

// The correlations of the first-order factors, checked: a symmetric matrix with 1 on the
// diagonal, every correlation within -1 to 1, positive semi-definite.
struct FactorCorrelations {
    std::int64_t factors = 0;
    std::vector<double> values;  // f by f, row by row, whole
    std::vector<TextSpan> spans; // where each value stands in the text (a mirrored one where it was absent)
    std::vector<std::string> labels;
};

// Reads Phi, whole or its lower triangle, with the labels, headers and separators any matrix text
// may have, for 2 to 10 factors. A failure to read it throws, as any matrix text's does; a matrix
// that is not one of correlations is a NotCorrelations mistake that names the cell (a diagonal
// not 1 or an asymmetry beyond printing, 0.0005; a correlation beyond -1 to 1; a smallest
// eigenvalue below 0 beyond rounding, 1e-9). The halves of a whole Phi count as their mean.
std::variant<Mistake, FactorCorrelations> ReadFactorCorrelations(std::string_view text, std::int64_t factors,
                                                                   std::string_view source = {});

// The name a person knows the method by ("minres", "maximum likelihood").
std::string methodName(EstimationMethod method);

struct SecondOrderEstimate {
    EstimationMethod method = EstimationMethod::MinimumResidual;
    std::vector<double> loadings;
    double rootMeanSquareResidual = 0;  // of phi_ij - lambda_i lambda_j over the pairs i < j
    double largestResidual = 0;         // the residual largest in absolute value
    std::int64_t largestPair[2] = {0, 0}; // its factors, from 0
    std::vector<std::string> notes;     // the convention for two factors, a loading above 1

    // One sentence for the notes of a solution: how the loadings were estimated, and the fit.
    std::string summary() const;
};

// Estimates the loadings of one factor on Phi. Three factors are exactly identified (lambda_1 =
// sqrt(phi_12 phi_13 / phi_23), ...); two are not, and both loadings are taken equal,
// sqrt(phi_12), said in a note; more are fitted by `method` from the first principal axis until
// the gradient is below 1e-10 times the largest loading. The loadings are reflected so that their
// sum is positive; one within rounding of 1 in absolute value is 1, one above 1 (a Heywood case)
// is kept and noted. A NoEstimate mistake says why there is no estimate: uncorrelated factors
// (every correlation within -0.0005 to 0.0005, 0 as printed) have no second-order factor;
// correlations that no real loadings fit (two factors correlating 0 or less; three whose product
// under the root is negative, or phi_23 = 0); maximum likelihood on a singular Phi (its smallest
// eigenvalue 0 within 1e-9), whose likelihood has no maximum with every loading below 1.
std::variant<Mistake, SecondOrderEstimate> EstimateSecondOrderLoadings(const FactorCorrelations &phi,
                                                                        EstimationMethod method);
