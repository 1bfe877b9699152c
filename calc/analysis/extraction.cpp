#include "calc/analysis/extraction.h"

#include "calc/analysis/linear_algebra.h"
#include "calc/analysis/newton_step.h"
#include "calc/analysis/random_numbers.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// Sources:
//   Harman, H. H. (1976). Modern factor analysis (3rd ed.). University of Chicago Press.
//     (minres: least squares on the correlations off the diagonal; principal axes)
//   Joreskog, K. G. (1967). Some contributions to maximum likelihood factor analysis.
//     Psychometrika, 32(4), 443-482. (the likelihood concentrated on the uniquenesses)
// Both objectives are minimised over the uniquenesses Psi alone: given Psi, the best loadings are
// the principal axes of R - Psi (least squares) or of Psi^-1/2 R Psi^-1/2 (likelihood). Their
// gradients and Hessians follow from the derivatives of the eigenvalues and eigenvectors.

namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

// Of the gradient in Psi, in its Euclidean norm. Principal axes converge where one more of their
// iterations changes no communality by 1e-12; that change is least squares' gradient.
constexpr double kGradientTolerance = 1e-10;
constexpr double kCommunalityTolerance = 1e-12;
constexpr int kNewtonIterations = 200;
constexpr int kRandomStarts = 8;
constexpr std::uint64_t kExtractionSeed = 20261214;
constexpr int kFixedPointIterations = 100000;

// The objective, its gradient and Hessian in the parameters x, and how Psi follows from x.
struct Objective {
    double value = 0;
    VectorXd gradient;
    MatrixXd hessian;
};

// Least squares on Psi: 1/2 the sum of the squared eigenvalues of R - Psi beyond the first K (and
// of any negative one among them, whose axis the best loadings leave out).
Objective leastSquares(const MatrixXd &r, const VectorXd &psi, Index factors, bool withHessian)
{
    MatrixXd e = r;
    e.diagonal() -= psi;
    const DecreasingEigen eig = decreasingEigen(e);
    const Index v = r.rows();
    Objective objective;
    objective.gradient = VectorXd::Zero(v);
    std::vector<Index> dropped, kept;
    for (Index m = 0; m < v; ++m)
        (m >= factors || eig.values(m) < 0 ? dropped : kept).push_back(m);
    for (Index m : dropped) {
        objective.value += 0.5 * eig.values(m) * eig.values(m);
        objective.gradient -= eig.values(m) * eig.vectors.col(m).cwiseAbs2();
    }
    if (!withHessian)
        return objective;
    MatrixXd projection = MatrixXd::Zero(v, v);
    for (Index m : dropped)
        projection.noalias() += eig.vectors.col(m) * eig.vectors.col(m).transpose();
    objective.hessian = projection.cwiseAbs2();
    for (Index m : dropped)
        for (Index n : kept) {
            const VectorXd x = eig.vectors.col(m).cwiseProduct(eig.vectors.col(n));
            objective.hessian.noalias() += (2 * eig.values(m) / (eig.values(m) - eig.values(n))) * x * x.transpose();
        }
    return objective;
}

// The likelihood's F on t = log Psi: the sum of theta - log theta - 1 over the eigenvalues theta of
// Psi^-1/2 R Psi^-1/2 beyond the first K.
Objective likelihood(const MatrixXd &r, const VectorXd &t, Index factors, bool withHessian)
{
    const VectorXd scale = (-0.5 * t.array()).exp();
    const MatrixXd s = scale.asDiagonal() * r * scale.asDiagonal();
    const DecreasingEigen eig = decreasingEigen(s);
    const Index v = r.rows();
    Objective objective;
    objective.gradient = VectorXd::Zero(v);
    for (Index m = factors; m < v; ++m) {
        const double theta = eig.values(m);
        objective.value += theta - std::log(theta) - 1;
        objective.gradient += (1 - theta) * eig.vectors.col(m).cwiseAbs2();
    }
    if (!(eig.values(v - 1) > 0))
        objective.value = std::numeric_limits<double>::infinity();
    if (!withHessian)
        return objective;
    MatrixXd projection = MatrixXd::Zero(v, v);
    MatrixXd weighted = MatrixXd::Zero(v, v);
    for (Index m = factors; m < v; ++m) {
        projection.noalias() += eig.vectors.col(m) * eig.vectors.col(m).transpose();
        weighted.noalias() += eig.values(m) * eig.vectors.col(m) * eig.vectors.col(m).transpose();
    }
    objective.hessian = weighted.cwiseProduct(projection);
    for (Index m = factors; m < v; ++m)
        for (Index n = 0; n < factors; ++n) {
            const double tm = eig.values(m), tn = eig.values(n);
            const VectorXd x = eig.vectors.col(m).cwiseProduct(eig.vectors.col(n));
            objective.hessian.noalias() += ((tm - 1) * (tm + tn) / (tm - tn)) * x * x.transpose();
        }
    return objective;
}

struct Minimum {
    VectorXd x;
    Objective objective;
    VectorXd gradientInPsi;
    int iterations = 0;
    bool converged = false;
    bool noStep = false; // ended where the Hessian could not be made positive definite
};

// Newton's method with a line search, from x, on the parameters not held at `lower` (those whose
// gradient pushes them below it). `psiGradient` turns the gradient in x into the gradient in Psi,
// whose norm decides convergence.
Minimum newton(VectorXd x, const std::function<Objective(const VectorXd &, bool)> &evaluate,
               const std::function<VectorXd(const VectorXd &, const VectorXd &)> &psiGradient, double lower,
               double tolerance)
{
    Minimum minimum;
    const Index n = x.size();
    for (int iteration = 0;; ++iteration) {
        const Objective here = evaluate(x, true);
        VectorXd free = VectorXd::Ones(n);
        for (Index i = 0; i < n; ++i)
            if (x(i) <= lower && here.gradient(i) > 0)
                free(i) = 0;
        const VectorXd gradient = here.gradient.cwiseProduct(free);
        minimum = {x, here, psiGradient(x, gradient), iteration, false};
        if (minimum.gradientInPsi.norm() < tolerance) {
            minimum.converged = true;
            return minimum;
        }
        if (iteration == kNewtonIterations || !std::isfinite(here.value))
            return minimum;
        // The Hessian of the free parameters, damped where it is not positive definite.
        MatrixXd hessian = here.hessian;
        for (Index i = 0; i < n; ++i)
            if (free(i) == 0) {
                hessian.row(i).setZero();
                hessian.col(i).setZero();
                hessian(i, i) = 1;
            }
        const NewtonStep newtonStep = dampedNewtonStep(gradient, hessian);
        if (!newtonStep.found) {
            minimum.noStep = true;
            return minimum;
        }
        const VectorXd &step = newtonStep.step;
        // Backtracking; where the objective's change is below its rounding, a full step that lowers
        // the gradient is taken, since only the gradient can still tell the way.
        double length = 1;
        VectorXd next;
        for (int halving = 0;; ++halving) {
            next = (x + length * step).cwiseMax(lower);
            const Objective there = evaluate(next, false);
            if (there.value <= here.value + 1e-4 * length * gradient.dot(step))
                break;
            if (std::abs(there.value - here.value) <= 1e-14 * std::max(1.0, std::abs(here.value))) {
                next = (x + step).cwiseMax(lower);
                break;
            }
            if (halving == 60)
                return minimum;
            length /= 2;
        }
        x = next;
    }
}

// The loadings from Psi: the principal axes of R - Psi (least squares) or of Psi^-1/2 R Psi^-1/2
// (likelihood), each column reflected to a positive sum.
MatrixXd loadingsFor(const MatrixXd &r, const VectorXd &psi, Index factors, ExtractionMethod method)
{
    MatrixXd loadings(r.rows(), factors);
    if (method == ExtractionMethod::MaximumLikelihood) {
        const VectorXd root = psi.cwiseSqrt();
        const MatrixXd s = root.cwiseInverse().asDiagonal() * r * root.cwiseInverse().asDiagonal();
        const DecreasingEigen eig = decreasingEigen(s);
        for (Index m = 0; m < factors; ++m)
            loadings.col(m) = root.cwiseProduct(eig.vectors.col(m)) * std::sqrt(std::max(eig.values(m) - 1, 0.0));
    } else {
        MatrixXd e = r;
        e.diagonal() -= psi;
        const DecreasingEigen eig = decreasingEigen(e);
        for (Index m = 0; m < factors; ++m)
            loadings.col(m) = eig.vectors.col(m) * std::sqrt(std::max(eig.values(m), 0.0));
    }
    for (Index m = 0; m < factors; ++m)
        if (loadings.col(m).sum() < 0)
            loadings.col(m) *= -1;
    return loadings;
}

// Least squares from Psi, by Newton's method.
Minimum leastSquaresFrom(const MatrixXd &r, const VectorXd &psi, Index factors, double tolerance)
{
    return newton(
        psi, [&](const VectorXd &x, bool hessian) { return leastSquares(r, x, factors, hessian); },
        [](const VectorXd &, const VectorXd &gradient) { return gradient; }, -std::numeric_limits<double>::infinity(),
        tolerance);
}

// The objective can have more than one minimum (maximum likelihood on Reise's data has two, and
// the common programs' single start finds the worse): Newton's method from the squared multiple
// correlations, from factanal's start and from random uniquenesses, and the best end point. What
// the starts found is said in the notes.
Minimum fromSeveralStarts(const MatrixXd &r, Index factors, Extraction &extraction,
                          const std::function<Minimum(const VectorXd &)> &run)
{
    const Index v = r.rows();
    const VectorXd inverseDiagonal = r.inverse().diagonal();
    std::vector<VectorXd> starts{VectorXd::Ones(v) - inverseDiagonal.cwiseInverse(),
                                 (1 - 0.5 * double(factors) / double(v)) * inverseDiagonal.cwiseInverse()};
    PortableRandom random(kExtractionSeed);
    for (int start = 0; start < kRandomStarts; ++start) {
        VectorXd psi(v);
        for (Index i = 0; i < v; ++i)
            psi(i) = 0.05 + 0.9 * random.uniform();
        starts.push_back(std::move(psi));
    }
    Minimum best;
    std::vector<double> minima;
    int converged = 0;
    for (const VectorXd &start : starts) {
        Minimum minimum = run(start);
        if (!minimum.converged)
            continue;
        ++converged;
        const double value = minimum.objective.value;
        if (std::none_of(minima.begin(), minima.end(), [&](double m) { return std::abs(m - value) <= 1e-9; }))
            minima.push_back(value);
        if (!best.converged || value < best.objective.value)
            best = std::move(minimum);
    }
    if (!best.converged)
        best = run(starts.front());
    extraction.starts = int(starts.size());
    extraction.minima = int(minima.size());
    if (minima.size() > 1) {
        std::sort(minima.begin(), minima.end());
        std::string others;
        for (std::size_t m = 1; m < minima.size(); ++m)
            others += (m > 1 ? ", " : "") + formatMatrixValue(minima[m]);
        extraction.notes.push_back("The objective has more than one minimum: of " + std::to_string(starts.size())
                                   + " starts, " + std::to_string(converged) + " converged; the best ("
                                   + formatMatrixValue(minima.front()) + ") is shown, the others lie at " + others
                                   + ". A program that starts only from the squared multiple correlations may "
                                     "report another.");
    }
    return best;
}

} // namespace

std::string extractionName(ExtractionMethod method)
{
    return std::string(rowOf(method).name);
}

Extraction Extract(const CorrelationMatrix &correlations, std::int64_t factors, ExtractionMethod method,
                   PrincipalAxesStop stop)
{
    const MatrixXd &r = correlations.values;
    const Index v = r.rows();
    const Index k = factors;
    Extraction extraction;
    extraction.method = method;
    // The squared multiple correlations: where principal axes start the communalities.
    const VectorXd smc = VectorXd::Ones(v) - r.inverse().diagonal().cwiseInverse();
    Minimum minimum;
    std::string how;

    if (method == ExtractionMethod::MaximumLikelihood) {
        const double lower = std::log(kSmallestUniqueness);
        minimum = fromSeveralStarts(r, k, extraction, [&](const VectorXd &psi) {
            return newton(
                psi.array().max(kSmallestUniqueness).log().matrix(),
                [&](const VectorXd &t, bool hessian) { return likelihood(r, t, k, hessian); },
                [](const VectorXd &t, const VectorXd &gradient) { return VectorXd(gradient.array() / t.array().exp()); },
                lower, kGradientTolerance);
        });
        extraction.uniquenesses = minimum.x.array().exp();
        for (Index i = 0; i < v; ++i)
            if (minimum.x(i) <= lower)
                extraction.heywood.push_back(i);
        how = "Maximum likelihood";
    } else if (method == ExtractionMethod::PrincipalAxes && stop.maximumIterations > 0) {
        // Stopped as a program stops it: the loadings of the last iteration, from the communalities
        // before it, whatever their change.
        VectorXd communalities = smc;
        MatrixXd loadings;
        double change = 0;
        int iteration = 0;
        while (iteration < stop.maximumIterations) {
            ++iteration;
            loadings = loadingsFor(r, VectorXd::Ones(v) - communalities, k, method);
            const VectorXd next = loadings.rowwise().squaredNorm();
            change = (next - communalities).cwiseAbs().maxCoeff();
            const double sumChange = std::abs(next.sum() - communalities.sum());
            communalities = next;
            if (sumChange <= stop.sumOfCommunalities)
                break;
        }
        extraction.uniquenesses = VectorXd::Ones(v) - communalities;
        extraction.loadings = loadings;
        extraction.criterion = leastSquares(r, extraction.uniquenesses, k, false).value;
        extraction.gradientNorm = change;
        extraction.iterations = iteration;
        extraction.converged = false;
        extraction.notes.push_back("Principal axes were stopped after " + std::to_string(iteration)
                                   + " iterations, as the program stops them; the communalities last changed by "
                                   + formatMatrixValue(change) + ".");
    } else {
        VectorXd psi = VectorXd::Ones(v) - smc;
        int fixedPoint = 0;
        if (method == ExtractionMethod::PrincipalAxes) {
            // The principal axes' own iteration until it settles, then Newton's method on least
            // squares, whose stationary points are its fixed points, for the last digits.
            for (double change = 1; change > 1e-5 && fixedPoint < kFixedPointIterations; ++fixedPoint) {
                const VectorXd next = VectorXd::Ones(v) - loadingsFor(r, psi, k, method).rowwise().squaredNorm();
                change = (next - psi).cwiseAbs().maxCoeff();
                psi = next;
            }
        }
        const bool axes = method == ExtractionMethod::PrincipalAxes;
        minimum = axes ? leastSquaresFrom(r, psi, k, kCommunalityTolerance)
                       : fromSeveralStarts(r, k, extraction, [&](const VectorXd &from) {
                             return leastSquaresFrom(r, from, k, kGradientTolerance);
                         });
        minimum.iterations += fixedPoint;
        extraction.uniquenesses = minimum.x;
        for (Index i = 0; i < v; ++i)
            if (extraction.uniquenesses(i) <= 0)
                extraction.heywood.push_back(i);
        how = method == ExtractionMethod::PrincipalAxes ? "Principal axes" : "Least squares (minres)";
    }

    if (extraction.loadings.size() == 0) {
        extraction.loadings = loadingsFor(r, extraction.uniquenesses, k, method);
        extraction.criterion = minimum.objective.value;
        extraction.gradientNorm = minimum.gradientInPsi.norm();
        extraction.iterations = minimum.iterations;
        extraction.converged = minimum.converged;
        extraction.notes.push_back(how + (extraction.converged ? " converged" : " did not converge") + " after "
                                   + std::to_string(extraction.iterations) + " iterations"
                                   + (minimum.noStep ? ", where its Hessian could not be made positive definite" : "")
                                   + ": the gradient's norm is " + formatMatrixValue(extraction.gradientNorm) + ".");
    }
    for (const std::int64_t i : extraction.heywood)
        extraction.notes.push_back(
            method == ExtractionMethod::MaximumLikelihood
                ? "The uniqueness of " + correlations.variableName(i) + " is held at "
                      + formatMatrixValue(kSmallestUniqueness)
                      + ", where the likelihood would have it smaller (a Heywood case): its communality is near 1."
                : "The communality of " + correlations.variableName(i) + " is "
                      + formatMatrixValue(1 - extraction.uniquenesses(i))
                      + ", 1 or above (a Heywood case): no variable can be explained more than wholly.");
    return extraction;
}
