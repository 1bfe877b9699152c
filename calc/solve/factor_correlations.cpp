#include "calc/solve/factor_correlations.h"

#include "calc/analysis/linear_algebra.h"
#include "calc/solve/arithmetic.h"
#include "calc/text/matrix_text.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace {

// A printed correlation is rounded to a few decimals: this far from 1, from its mirror or from 0,
// it is still the same number as printed.
constexpr double kPrinting = 0.0005;
// An eigenvalue this close to 0 is rounding: below it, a matrix that no factors can have; within
// it, a singular one.
constexpr double kEigenvalueRounding = 1e-9;
// The gradient, relative to the largest loading, at which an estimate has converged: the gradient
// of either fit is the loadings weighted by residuals, so that this bounds the residuals' error
// whatever the loadings' size.
constexpr double kConvergence = 1e-10;

// Whether two printed numbers differ by more than printing explains. Their difference is computed
// in binary, where 1 - 0.9995 comes out a little above 0.0005.
bool beyondPrinting(double difference)
{
    return std::abs(difference) > kPrinting + kRoundingTolerance;
}

using Vector = std::vector<double>;

std::string cellName(std::int64_t row, std::int64_t column)
{
    return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

Mistake notCorrelations(std::string message, std::string_view source, std::optional<TextSpan> span)
{
    return Mistake{Mistake::Kind::NotCorrelations, std::move(message), std::string(source), span};
}

Mistake noEstimate(std::string message)
{
    return Mistake{Mistake::Kind::NoEstimate, std::move(message), {}, std::nullopt};
}

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

Eigen::Map<const RowMajor> asMatrix(const Vector &values, std::size_t n)
{
    return {values.data(), Eigen::Index(n), Eigen::Index(n)};
}

// The eigenvalues of a symmetric matrix (n by n, row by row) in descending order, each vector a
// column of `vectors` (row by row).
void symmetricEigen(const Vector &matrix, std::size_t n, Vector &values, Vector &vectors)
{
    const DecreasingEigen eigen = decreasingEigen(asMatrix(matrix, n));
    values.assign(eigen.values.data(), eigen.values.data() + n);
    vectors.resize(n * n);
    Eigen::Map<RowMajor>(vectors.data(), Eigen::Index(n), Eigen::Index(n)) = eigen.vectors;
}

// x solving a x = b (n by n); none when a is singular within rounding.
std::optional<Vector> solve(const Vector &a, const Vector &b)
{
    const std::size_t n = b.size();
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(asMatrix(a, n));
    if (!lu.isInvertible())
        return std::nullopt;
    const Eigen::VectorXd x = lu.solve(Eigen::Map<const Eigen::VectorXd>(b.data(), Eigen::Index(n)));
    return Vector(x.data(), x.data() + n);
}

double largestMagnitude(const Vector &v)
{
    double largest = 0;
    for (double x : v)
        largest = std::max(largest, std::abs(x));
    return largest;
}

// A function to minimize and its gradient; nothing where it is not defined.
struct Objective {
    std::function<std::optional<double>(const Vector &)> value;
    std::function<Vector(const Vector &)> gradient;
};

// Newton's method with the Hessian from differences of the gradient, each step halved until the
// function decreases, a gradient step where the Hessian gives no descent: until the gradient's
// largest entry is below kConvergence times the largest loading. Not the analysis's damped step
// (calc/analysis/newton_step.h): this step is undamped, solved by full-pivot LU and taken wherever
// it descends, from a Hessian that is not positive definite too; the damped step would move the
// estimates, most in their last digits, some further.
Vector minimize(const Objective &objective, Vector x)
{
    const std::size_t n = x.size();
    for (int iteration = 0; iteration < 500; ++iteration) {
        const Vector g = objective.gradient(x);
        if (largestMagnitude(g) <= kConvergence * largestMagnitude(x))
            break;
        Vector hessian(n * n);
        for (std::size_t k = 0; k < n; ++k) {
            constexpr double h = 1e-6;
            Vector up = x, down = x;
            up[k] += h;
            down[k] -= h;
            const Vector gu = objective.gradient(up);
            const Vector gd = objective.gradient(down);
            for (std::size_t j = 0; j < n; ++j)
                hessian[j * n + k] = (gu[j] - gd[j]) / (2 * h);
        }
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t k = 0; k < j; ++k)
                hessian[j * n + k] = hessian[k * n + j] = (hessian[j * n + k] + hessian[k * n + j]) / 2;
        Vector negative(n);
        for (std::size_t j = 0; j < n; ++j)
            negative[j] = -g[j];
        std::optional<Vector> step = solve(hessian, negative);
        double slope = 0;
        if (step)
            for (std::size_t j = 0; j < n; ++j)
                slope += (*step)[j] * g[j];
        const bool newton = step && slope < 0;
        if (!newton)
            step = negative; // not a descent: down the gradient
        // Near the optimum the function's change lies below its rounding, so that no line search
        // can see it: the full Newton step converges quadratically there, where the function is
        // defined (the likelihood is not past a loading of 1).
        if (newton && largestMagnitude(g) < 1e-6) {
            Vector next = x;
            for (std::size_t j = 0; j < n; ++j)
                next[j] += (*step)[j];
            if (objective.value(next)) {
                x = std::move(next);
                continue;
            }
        }
        const auto here = objective.value(x);
        if (!here)
            break;
        const double before = *here;
        double length = 1;
        bool moved = false;
        for (int halving = 0; halving < 60; ++halving, length /= 2) {
            Vector next = x;
            for (std::size_t j = 0; j < n; ++j)
                next[j] += length * (*step)[j];
            const auto after = objective.value(next);
            if (after && *after <= before) {
                x = std::move(next);
                moved = true;
                break;
            }
        }
        if (!moved)
            break; // at the function's floor within rounding
    }
    return x;
}

// Sum over the pairs i < j of (phi_ij - lambda_i lambda_j)^2, and its gradient.
Objective minimumResidual(const FactorCorrelations &phi)
{
    const auto n = static_cast<std::size_t>(phi.factors);
    const auto residual = [&phi, n](const Vector &l, std::size_t i, std::size_t j) {
        return phi.values[i * n + j] - l[i] * l[j];
    };
    return {[=](const Vector &l) -> std::optional<double> {
                double sum = 0;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = i + 1; j < n; ++j)
                        sum += residual(l, i, j) * residual(l, i, j);
                return sum;
            },
            [=](const Vector &l) {
                Vector g(n, 0.0);
                for (std::size_t k = 0; k < n; ++k)
                    for (std::size_t j = 0; j < n; ++j)
                        if (j != k)
                            g[k] -= 2 * residual(l, k, j) * l[j];
                return g;
            }};
}

// log|Sigma| + tr(Sigma^-1 Phi) - log|Phi| - f with Sigma = lambda lambda' + diag(1 - lambda^2),
// which holds the diagonal at 1 as the likelihood's optimum does for correlations; and its
// gradient, 2 sum over j != k of (Sigma^-1 - Sigma^-1 Phi Sigma^-1)_kj lambda_j.
Objective maximumLikelihood(const FactorCorrelations &phi)
{
    const auto n = static_cast<std::size_t>(phi.factors);
    // Sigma^-1 and log|Sigma| by Cholesky; none when Sigma is not positive definite.
    struct Inverse {
        Vector inverse;
        double logDeterminant;
    };
    const auto invert = [n](const Vector &l) -> std::optional<Inverse> {
        const Eigen::Map<const Eigen::VectorXd> loadings(l.data(), Eigen::Index(n));
        Eigen::MatrixXd sigma = loadings * loadings.transpose();
        sigma.diagonal().setOnes();
        const Eigen::LLT<Eigen::MatrixXd> cholesky(sigma);
        if (cholesky.info() != Eigen::Success)
            return std::nullopt;
        const Eigen::VectorXd pivots = Eigen::MatrixXd(cholesky.matrixL()).diagonal();
        if (!pivots.allFinite() || !(pivots.array().square() > 1e-14).all())
            return std::nullopt;
        Vector inverse(n * n);
        Eigen::Map<RowMajor>(inverse.data(), Eigen::Index(n), Eigen::Index(n)) =
            cholesky.solve(Eigen::MatrixXd::Identity(Eigen::Index(n), Eigen::Index(n)));
        return Inverse{inverse, 2 * pivots.array().log().sum()};
    };
    return {[=](const Vector &l) -> std::optional<double> {
                const auto sigma = invert(l);
                if (!sigma)
                    return std::nullopt;
                double trace = 0;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j)
                        trace += sigma->inverse[i * n + j] * phi.values[j * n + i];
                return sigma->logDeterminant + trace - double(n);
            },
            [=](const Vector &l) {
                Vector g(n, 0.0);
                const auto sigma = invert(l);
                if (!sigma)
                    return g;
                const Vector &s = sigma->inverse;
                Vector sp(n * n, 0.0); // Sigma^-1 Phi
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t k = 0; k < n; ++k)
                        for (std::size_t j = 0; j < n; ++j)
                            sp[i * n + j] += s[i * n + k] * phi.values[k * n + j];
                for (std::size_t k = 0; k < n; ++k) {
                    for (std::size_t j = 0; j < n; ++j) {
                        if (j == k)
                            continue;
                        double m = s[k * n + j];
                        for (std::size_t i = 0; i < n; ++i)
                            m -= sp[k * n + i] * s[i * n + j];
                        g[k] += 2 * m * l[j];
                    }
                }
                return g;
            }};
}

} // namespace

std::variant<Mistake, FactorCorrelations> ReadFactorCorrelations(std::string_view text, std::int64_t factors,
                                                                   std::string_view source)
{
    MatrixText read;
    try {
        read = readMatrixText(text, factors, factors, source, {.spans = true, .correlations = true});
    } catch (const MatrixException &whole) {
        // Not whole: perhaps its lower triangle. A text that begins with a row of one number is
        // meant as one, and its own failure says more. The whole's failure is thrown again as it
        // was, of its own kind (a value beyond a double is not a text misread).
        const std::exception_ptr wholeFailure = std::current_exception();
        try {
            read = readMatrixText(text, factors, factors, source, {.spans = true, .lowerTriangle = true, .correlations = true});
        } catch (const MatrixException &triangle) {
            const bool meantAsTriangle = triangle.message().find("line") != std::string::npos
                && whole.message().find("has 1") != std::string::npos;
            if (meantAsTriangle)
                throw;
            std::rethrow_exception(wholeFailure);
        }
    }
    FactorCorrelations phi{factors, std::move(read.values), std::move(read.spans), std::move(read.labels)};
    const auto n = static_cast<std::size_t>(factors);
    const auto at = [&](std::size_t i, std::size_t j) { return phi.values[i * n + j]; };
    const auto span = [&](std::size_t i, std::size_t j) { return phi.spans[i * n + j]; };
    for (std::size_t i = 0; i < n; ++i) {
        if (beyondPrinting(at(i, i) - 1))
            return notCorrelations("The factor correlations' " + cellName(std::int64_t(i), std::int64_t(i)) + " is "
                                       + formatMatrixValue(at(i, i))
                                       + ": a factor correlates 1 with itself (0.9995 to 1.0005 as printed).",
                                   source, span(i, i));
        // The lower triangle, where a triangle was printed; the upper half must mirror it.
        for (std::size_t j = 0; j < n; ++j) {
            if (j < i && std::abs(at(i, j)) > 1)
                return notCorrelations("The factor correlations' " + cellName(std::int64_t(i), std::int64_t(j)) + " is "
                                           + formatMatrixValue(at(i, j)) + ": a correlation lies between -1 and 1.",
                                       source, span(i, j));
            if (j < i && beyondPrinting(at(i, j) - at(j, i)))
                return notCorrelations("The factor correlations are not symmetric: their "
                                           + cellName(std::int64_t(i), std::int64_t(j)) + " is "
                                           + formatMatrixValue(at(i, j)) + ", their "
                                           + cellName(std::int64_t(j), std::int64_t(i)) + " "
                                           + formatMatrixValue(at(j, i)) + " (they may differ by 0.0005 as printed).",
                                       source, span(i, j));
        }
    }
    // The mirror's mean, so that the estimate does not depend on which half was printed.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            phi.values[i * n + j] = phi.values[j * n + i] = (at(i, j) + at(j, i)) / 2;
    Vector values, vectors;
    symmetricEigen(phi.values, n, values, vectors);
    if (values.back() < -kEigenvalueRounding) {
        // Shown to a tenth of what counts as rounding: the digits beyond are the rotations' own.
        const double shown = std::round(values.back() / kEigenvalueRounding * 10) * kEigenvalueRounding / 10;
        return notCorrelations("The factor correlations are not positive semi-definite: their smallest eigenvalue is "
                                   + formatMatrixValue(shown) + ", which no factors' correlations can have.",
                               source, std::nullopt);
    }
    return phi;
}

std::string methodName(EstimationMethod method)
{
    return std::string(rowOf(method).noted);
}

std::variant<Mistake, SecondOrderEstimate> EstimateSecondOrderLoadings(const FactorCorrelations &phi,
                                                                        EstimationMethod method)
{
    const auto n = static_cast<std::size_t>(phi.factors);
    const auto at = [&](std::size_t i, std::size_t j) { return phi.values[i * n + j]; };
    // Uncorrelated factors share nothing for a second-order factor to explain: as printed, every
    // loading of 0 fits them, and so does any one loading with the others 0.
    bool correlated = false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            correlated = correlated || beyondPrinting(at(i, j));
    if (!correlated)
        return noEstimate("The factors are uncorrelated (every correlation lies within -0.0005 to 0.0005, 0 as "
                          "printed), so they have no second-order factor.");
    Vector values, vectors;
    symmetricEigen(phi.values, n, values, vectors);
    // The likelihood of singular correlations grows as a loading approaches 1 in absolute value,
    // without end or up to 1 itself: it has no maximum short of it. Minres still has a minimum.
    if (method == EstimationMethod::MaximumLikelihood && values.back() <= kEigenvalueRounding)
        return noEstimate("Maximum likelihood needs factor correlations that are not singular, and these are (their "
                          "smallest eigenvalue is 0 within rounding): the likelihood has no maximum with every "
                          "loading below 1 in absolute value. Minres can estimate the loadings.");

    SecondOrderEstimate estimate;
    estimate.method = method;
    Vector &l = estimate.loadings;
    if (n == 2) {
        if (!(at(0, 1) > 0))
            return noEstimate("Two factors that correlate " + formatMatrixValue(at(0, 1))
                              + " have no second-order factor that loads both: it needs a positive correlation.");
        l = {std::sqrt(at(0, 1)), std::sqrt(at(0, 1))};
        estimate.notes.push_back("With two first-order factors one second-order factor is not identified: both "
                                 "loadings are taken equal, the root of their correlation.");
    } else if (n == 3) {
        // Exactly identified: lambda_i^2 = phi_ij phi_ik / phi_jk.
        l.resize(3);
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t j = (i + 1) % 3;
            const std::size_t k = (i + 2) % 3;
            if (at(j, k) == 0)
                return noEstimate("The correlation of factors " + std::to_string(std::min(j, k) + 1) + " and "
                                  + std::to_string(std::max(j, k) + 1)
                                  + " is 0, so the three factors have no one second-order factor.");
            const double square = at(i, j) * at(i, k) / at(j, k);
            if (square < 0)
                return noEstimate("The three factors' correlations have no one second-order factor: the loading of "
                                  "factor " + std::to_string(i + 1) + " would be the root of "
                                  + formatMatrixValue(square) + ", below 0.");
            l[i] = std::sqrt(square);
        }
        // The signs: lambda_i lambda_j takes the sign of phi_ij, the first loading positive.
        if (at(0, 1) < 0)
            l[1] = -l[1];
        if (at(0, 2) < 0)
            l[2] = -l[2];
    } else {
        // From the first principal axis: the largest eigenvalue's vector times its root.
        l.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            l[i] = vectors[i * n] * std::sqrt(std::max(values[0], 0.0));
        const Objective objective =
            method == EstimationMethod::MinimumResidual ? minimumResidual(phi) : maximumLikelihood(phi);
        if (method == EstimationMethod::MaximumLikelihood) {
            // The likelihood is defined only below loadings of 1.
            for (double &x : l)
                x = std::clamp(x, -0.95, 0.95);
            l = minimize(minimumResidual(phi), l);
            for (double &x : l)
                x = std::clamp(x, -0.995, 0.995);
        }
        l = minimize(objective, l);
    }

    double sum = 0;
    for (double x : l)
        sum += x;
    for (double &x : l) {
        if (sum < 0)
            x = -x;
        // Within rounding of 1 is 1: a Phi with a correlation of 1 fits a loading of exactly 1,
        // which the fit reaches within a few units of the last digit.
        if (std::abs(std::abs(x) - 1) <= kRoundingTolerance)
            x = std::copysign(1.0, x);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(l[i]) > 1)
            estimate.notes.push_back("The loading of first-order factor " + std::to_string(i + 1) + " is "
                                     + formatMatrixValue(l[i]) + ", above 1 in absolute value (a Heywood case).");

    double squares = 0;
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j, ++pairs) {
            const double residual = at(i, j) - l[i] * l[j];
            squares += residual * residual;
            if (std::abs(residual) > std::abs(estimate.largestResidual) || pairs == 0) {
                estimate.largestResidual = residual;
                estimate.largestPair[0] = std::int64_t(i);
                estimate.largestPair[1] = std::int64_t(j);
            }
        }
    }
    estimate.rootMeanSquareResidual = std::sqrt(squares / double(pairs));
    return estimate;
}

std::string SecondOrderEstimate::summary() const
{
    return "The second-order loadings were estimated from the factor correlations (" + methodName(method)
        + "): the root mean square of the residuals is " + formatMatrixValue(rootMeanSquareResidual)
        + ", the largest residual " + formatMatrixValue(largestResidual) + " (factors "
        + std::to_string(largestPair[0] + 1) + " and " + std::to_string(largestPair[1] + 1) + ").";
}
