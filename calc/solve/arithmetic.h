#pragma once

#include "calc/text/matrix_errors.h"

#include <Eigen/Dense>

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

// The arithmetic the hierarchical solution shares, each in one place.

// The rounding error that a value computed from at most a hundred products of loadings can carry:
// a value this close to a bound (an h2 of 1, a factor determinacy of 1) is taken as the bound.
inline constexpr double kRoundingTolerance = 1e-12;

// `value`, which must be finite: loadings too large to square end the solution.
inline double checkedFinite(double value)
{
    if (!std::isfinite(value))
        throw OverflowOrUnderflowException(
            "The Schmid-Leiman solution overflows: the loadings are too large to square.");
    return value;
}

// The share of a first-order factor's variance that the second-order factor leaves it, 1 - l^2,
// written (1 - l)(1 + l) to keep its digits near |l| = 1.
inline double residualShare(double loading)
{
    return (1 - loading) * (1 + loading);
}

// H = S / (1 + S), S = sum of l^2 / (1 - l^2) over the loadings l (Hancock & Mueller, 2001): 1 where
// a loading is 1 in absolute value (S infinite), none where one is above 1.
inline std::optional<double> constructReplicability(const std::vector<double> &loadings)
{
    double terms = 0;
    bool unit = false;
    for (double l : loadings) {
        const double square = checkedFinite(l * l);
        if (square > 1)
            return std::nullopt;
        if (square == 1)
            unit = true;
        else
            terms = checkedFinite(terms + square / (1 - square));
    }
    return unit ? 1.0 : terms / (1 + terms);
}

// The lower triangle L of the Cholesky factor of a symmetric n by n matrix (row by row), or none
// when a pivot is not above `smallestPivot`: the matrix is not positive definite, or singular
// within rounding.
inline std::optional<std::vector<double>> choleskyFactor(const std::vector<double> &matrix, std::size_t n,
                                                         double smallestPivot)
{
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const auto size = Eigen::Index(n);
    const Eigen::LLT<Eigen::MatrixXd> cholesky(Eigen::Map<const RowMajor>(matrix.data(), size, size));
    if (cholesky.info() != Eigen::Success)
        return std::nullopt;
    const Eigen::MatrixXd lower = cholesky.matrixL();
    if (!lower.allFinite() || !(lower.diagonal().array().square() > smallestPivot).all())
        return std::nullopt;
    std::vector<double> l(n * n);
    Eigen::Map<RowMajor>(l.data(), size, size) = lower;
    return l;
}
