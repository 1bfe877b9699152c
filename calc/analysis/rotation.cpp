#include "calc/analysis/rotation.h"

#include "calc/analysis/newton_step.h"
#include "calc/analysis/random_numbers.h"
#include "calc/analysis/rotation_criteria.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

// Sources:
//   Jennrich (2001, 2002), Bernaards & Jennrich (2005): gradient projection (rotation_criteria.cpp).
//   Kaiser, H. F. (1958). The varimax criterion for analytic rotation in factor analysis.
//     Psychometrika, 23(3), 187-200. (the rows' normalisation)
//   Hendrickson, A. E., & White, P. O. (1964). Promax: A quick method for rotation to oblique
//     simple structure. British Journal of Statistical Psychology, 17(1), 65-70.
// Gradient projection descends slowly near a minimum; Newton's method on local coordinates of the
// rotation (a chart of the columns' spheres, or the Cayley transform for an orthogonal one), with
// the Hessian from differences of the exact gradient, ends it to the last digits.

namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

constexpr double kConvergence = 1e-12;   // the projected gradient's norm at a minimum
constexpr double kHandOver = 1e-4;       // where gradient projection hands over to Newton's method
constexpr int kProjectionIterations = 5000;
constexpr int kNewtonIterations = 100;
constexpr double kSameCriterion = 1e-9;  // two end points are one minimum: criteria this close,
constexpr double kSamePattern = 1e-6;    // and patterns this close, columns matched

struct Problem {
    RotationCriterion criterion = RotationCriterion::Oblimin;
    double parameter = 0;
    bool oblique = true;
    MatrixXd loadings; // normalised where Kaiser's normalisation is on
};

struct Point {
    MatrixXd t;
    double value = 0;
    MatrixXd gradient;  // of the criterion in T
    MatrixXd projected; // its projection on the tangent space at T
};

MatrixXd patternOf(const Problem &problem, const MatrixXd &t)
{
    return problem.oblique ? MatrixXd(problem.loadings * t.inverse().transpose()) : MatrixXd(problem.loadings * t);
}

Point evaluate(const Problem &problem, MatrixXd t)
{
    const MatrixXd pattern = patternOf(problem, t);
    const CriterionValue q = evaluateCriterion(problem.criterion, problem.parameter, pattern);
    Point point{std::move(t), q.value, {}, {}};
    if (problem.oblique) {
        point.gradient = -(pattern.transpose() * q.gradient * point.t.inverse()).transpose();
        const VectorXd along = point.t.cwiseProduct(point.gradient).colwise().sum();
        point.projected = point.gradient - point.t * along.asDiagonal();
    } else {
        point.gradient = problem.loadings.transpose() * q.gradient;
        const MatrixXd m = point.t.transpose() * point.gradient;
        point.projected = point.gradient - point.t * ((m + m.transpose()) / 2);
    }
    return point;
}

// Back onto the set of rotations: columns of unit length, or the nearest orthogonal matrix.
MatrixXd retract(const Problem &problem, const MatrixXd &x)
{
    if (problem.oblique)
        return x.colwise().normalized();
    const Eigen::JacobiSVD<MatrixXd> svd(x, Eigen::ComputeFullU | Eigen::ComputeFullV);
    return svd.matrixU() * svd.matrixV().transpose();
}

// Gradient projection with the step halved until the criterion falls enough (Jennrich), until the
// projected gradient is below `tolerance`.
Point project(const Problem &problem, Point point, double tolerance, int iterations)
{
    double step = 1;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        const double norm = point.projected.norm();
        if (norm < tolerance)
            break;
        step *= 2;
        Point next;
        for (int halving = 0; halving <= 10; ++halving) {
            next = evaluate(problem, retract(problem, point.t - step * point.projected));
            if (point.value - next.value > 0.5 * norm * norm * step)
                break;
            step /= 2;
        }
        if (!(next.value < point.value))
            break;
        point = std::move(next);
    }
    return point;
}

// Local coordinates u around a rotation T, with the criterion's gradient in them.
class Chart {
public:
    Chart(const Problem &problem, const MatrixXd &t) : m_problem(problem), m_t(t), m_k(t.cols())
    {
        if (problem.oblique)
            for (Index j = 0; j < m_k; ++j) {
                // The columns of Q beyond the first span the directions that keep column j's length.
                const Eigen::HouseholderQR<MatrixXd> qr(t.col(j));
                m_bases.push_back(MatrixXd(qr.householderQ()).rightCols(m_k - 1));
            }
    }

    Index dimension() const { return m_problem.oblique ? m_k * (m_k - 1) : m_k * (m_k - 1) / 2; }

    MatrixXd at(const VectorXd &u) const
    {
        if (m_problem.oblique) {
            MatrixXd t(m_k, m_k);
            for (Index j = 0; j < m_k; ++j)
                t.col(j) = (m_t.col(j) + m_bases[std::size_t(j)] * u.segment(j * (m_k - 1), m_k - 1)).normalized();
            return t;
        }
        const MatrixXd half = skew(u) / 2;
        const MatrixXd identity = MatrixXd::Identity(m_k, m_k);
        return m_t * (identity - half).inverse() * (identity + half);
    }

    VectorXd gradient(const VectorXd &u) const
    {
        const MatrixXd t = at(u);
        const Point point = evaluate(m_problem, t);
        VectorXd g(dimension());
        if (m_problem.oblique) {
            for (Index j = 0; j < m_k; ++j) {
                const double length = (m_t.col(j) + m_bases[std::size_t(j)] * u.segment(j * (m_k - 1), m_k - 1)).norm();
                const VectorXd tangent = point.gradient.col(j) - t.col(j) * t.col(j).dot(point.gradient.col(j));
                g.segment(j * (m_k - 1), m_k - 1) = m_bases[std::size_t(j)].transpose() * tangent / length;
            }
            return g;
        }
        // The Cayley transform C = (I - S/2)^-1 (I + S/2): dQ/dS = 1/2 (I - S/2)^-T T' G (C + I)'.
        const MatrixXd half = skew(u) / 2;
        const MatrixXd identity = MatrixXd::Identity(m_k, m_k);
        const MatrixXd inverse = (identity - half).inverse();
        const MatrixXd cayley = inverse * (identity + half);
        const MatrixXd z = 0.5 * inverse.transpose() * m_t.transpose() * point.gradient * (cayley + identity).transpose();
        Index at = 0;
        for (Index p = 0; p < m_k; ++p)
            for (Index q = p + 1; q < m_k; ++q)
                g(at++) = z(p, q) - z(q, p);
        return g;
    }

private:
    MatrixXd skew(const VectorXd &u) const
    {
        MatrixXd s = MatrixXd::Zero(m_k, m_k);
        Index at = 0;
        for (Index p = 0; p < m_k; ++p)
            for (Index q = p + 1; q < m_k; ++q) {
                s(p, q) = u(at);
                s(q, p) = -u(at++);
            }
        return s;
    }

    const Problem &m_problem;
    MatrixXd m_t;
    Index m_k;
    std::vector<MatrixXd> m_bases;
};

// Where Newton's method ended; `noStep` where it ended because its Hessian could not be made
// positive definite.
struct NewtonEnd {
    Point point;
    bool noStep = false;
};

// Newton's method in the chart around each new point, the Hessian from central differences of the
// exact gradient; damped where it is not positive definite, so that every step descends.
NewtonEnd newton(const Problem &problem, Point point)
{
    for (int iteration = 0; iteration < kNewtonIterations && point.projected.norm() >= kConvergence; ++iteration) {
        const Chart chart(problem, point.t);
        const Index n = chart.dimension();
        const VectorXd zero = VectorXd::Zero(n);
        const VectorXd gradient = chart.gradient(zero);
        MatrixXd hessian(n, n);
        constexpr double h = 1e-5;
        for (Index p = 0; p < n; ++p) {
            VectorXd shift = zero;
            shift(p) = h;
            hessian.col(p) = (chart.gradient(shift) - chart.gradient(-shift)) / (2 * h);
        }
        const NewtonStep newtonStep = dampedNewtonStep(gradient, hessian);
        if (!newtonStep.found)
            return {std::move(point), true};
        const VectorXd &step = newtonStep.step;
        double length = 1;
        Point next;
        bool moved = false;
        for (int halving = 0; halving < 50; ++halving, length /= 2) {
            next = evaluate(problem, chart.at(length * step));
            if (next.value <= point.value + 1e-4 * length * gradient.dot(step)) {
                moved = true;
                break;
            }
            // Where the criterion's change is below its rounding, only the gradient tells the way.
            if (std::abs(next.value - point.value) <= 1e-14 * std::max(1.0, std::abs(point.value))) {
                moved = next.projected.norm() < point.projected.norm();
                break;
            }
        }
        if (!moved)
            break;
        point = std::move(next);
    }
    return {std::move(point), false};
}

MatrixXd randomRotation(PortableRandom &random, Index k)
{
    MatrixXd normal(k, k);
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i < k; ++i)
            normal(i, j) = random.normal();
    return MatrixXd(Eigen::HouseholderQR<MatrixXd>(normal).householderQ());
}

// The largest difference between two patterns, each column of `b` matched to the column of `a` it
// lies closest to, sign included.
double patternDistance(const MatrixXd &a, const MatrixXd &b)
{
    const Index k = a.cols();
    std::vector<bool> used(std::size_t(k), false);
    double largest = 0;
    for (Index j = 0; j < k; ++j) {
        double best = std::numeric_limits<double>::infinity();
        Index chosen = -1;
        for (Index l = 0; l < k; ++l) {
            if (used[std::size_t(l)])
                continue;
            const double distance = std::min((a.col(j) - b.col(l)).cwiseAbs().maxCoeff(),
                                             (a.col(j) + b.col(l)).cwiseAbs().maxCoeff());
            if (distance < best) {
                best = distance;
                chosen = l;
            }
        }
        used[std::size_t(chosen)] = true;
        largest = std::max(largest, best);
    }
    return largest;
}

std::string percent(int part, int whole)
{
    return std::to_string(std::lround(100.0 * part / std::max(whole, 1))) + "%";
}

// The search: from the identity and from random starts, each by gradient projection and then
// Newton's method; the minima it ends in, told apart.
Rotation search(const MatrixXd &loadings, const RotationSettings &settings, RotationMethod method)
{
    const Index k = loadings.cols();
    VectorXd weights = VectorXd::Ones(loadings.rows());
    if (settings.kaiser)
        for (Index i = 0; i < loadings.rows(); ++i)
            if (const double length = loadings.row(i).norm(); length > 0)
                weights(i) = length;
    const RotationRow &row = rowOf(method);
    const Problem problem{*row.criterion, row.parameter ? settings.*rowOf(*row.parameter).number : 0.0, row.oblique,
                          weights.cwiseInverse().asDiagonal() * loadings};

    Rotation rotation;
    rotation.settings = settings;
    PortableRandom random(settings.seed);
    double bestGradient = 0;
    for (int start = 0; start <= std::max(settings.starts, 0); ++start) {
        const MatrixXd t0 = start == 0 ? MatrixXd(MatrixXd::Identity(k, k)) : randomRotation(random, k);
        NewtonEnd end = newton(problem, project(problem, evaluate(problem, t0), kHandOver, kProjectionIterations));
        if (end.point.projected.norm() >= kConvergence) {
            // Newton's method found no way on from here: more descent, then once more.
            end = newton(problem, project(problem, end.point, kHandOver / 100, kProjectionIterations));
        }
        const Point &point = end.point;
        ++rotation.starts;
        if (!(point.projected.norm() < kConvergence)) {
            rotation.withoutStep += end.noStep ? 1 : 0;
            continue;
        }
        ++rotation.converged;
        MatrixXd pattern = weights.asDiagonal() * patternOf(problem, point.t);
        MatrixXd phi = problem.oblique ? MatrixXd(point.t.transpose() * point.t) : MatrixXd::Identity(k, k);
        canonicalise(pattern, phi);
        const auto same = std::find_if(rotation.minima.begin(), rotation.minima.end(), [&](const RotationMinimum &m) {
            return std::abs(m.criterion - point.value) <= kSameCriterion
                && patternDistance(m.pattern, pattern) <= kSamePattern;
        });
        if (same != rotation.minima.end()) {
            ++same->starts;
            continue;
        }
        rotation.minima.push_back({point.value, std::move(pattern), std::move(phi), 1});
        if (rotation.minima.size() == 1 || point.value < rotation.criterion) {
            rotation.criterion = point.value;
            bestGradient = point.projected.norm();
        }
    }
    std::stable_sort(rotation.minima.begin(), rotation.minima.end(),
                     [](const RotationMinimum &a, const RotationMinimum &b) { return a.criterion < b.criterion; });
    if (!rotation.minima.empty()) {
        rotation.pattern = rotation.minima.front().pattern;
        rotation.phi = rotation.minima.front().phi;
        rotation.gradientNorm = bestGradient;
    }

    RotationSettings searched = settings;
    searched.method = method;
    const std::string starts = rotation.starts == 1
        ? "1 start (the identity)"
        : std::to_string(rotation.starts) + " starts (the identity and " + std::to_string(rotation.starts - 1)
            + " random, seed " + std::to_string(settings.seed) + ")";
    std::string said = rotationName(method) + " (" + rotationSettingsText(searched) + "): " + starts + ", "
        + std::to_string(rotation.converged) + " converged (projected gradient below 1e-12), ";
    if (rotation.withoutStep > 0)
        said += std::to_string(rotation.withoutStep) + " stopped where Newton's method could not make its Hessian "
            + "positive definite, ";
    if (rotation.minima.empty()) {
        rotation.notes.push_back(said + "none: the rotation found no minimum.");
        return rotation;
    }
    said += std::to_string(rotation.minima.size()) + (rotation.minima.size() == 1 ? " minimum" : " distinct minima")
        + "; the best (criterion " + formatMatrixValue(rotation.criterion) + ") was reached by "
        + std::to_string(rotation.minima.front().starts) + " (" + percent(rotation.minima.front().starts, rotation.starts)
        + ").";
    rotation.notes.push_back(said);
    if (rotation.minima.size() > 1) {
        std::string others;
        for (std::size_t m = 1; m < rotation.minima.size(); ++m)
            others += (m > 1 ? ", " : "") + formatMatrixValue(rotation.minima[m].criterion) + " ("
                + std::to_string(rotation.minima[m].starts) + " starts)";
        rotation.notes.push_back("The criterion has more than one minimum: the rotation shown is the best; the others "
                                 "lie at "
                                 + others + ". A program that starts only from the identity may report another.");
    }
    return rotation;
}

} // namespace

bool isOrthogonal(RotationMethod method)
{
    return !rowOf(method).oblique;
}

std::string rotationName(RotationMethod method)
{
    return std::string(rowOf(method).name);
}

std::string rotationSettingsText(const RotationSettings &settings)
{
    const RotationRow &row = rowOf(settings.method);
    if (!row.criterion)
        return "unrotated";
    std::string text;
    for (const RotationSetting setting : row.settings) {
        const SettingRow &named = rowOf(setting);
        if (named.number)
            text += std::string(named.noted) + " " + formatMatrixValue(settings.*named.number) + ", ";
        else if (setting == RotationSetting::PromaxTarget)
            text += std::string(rowOf(settings.promaxTarget).name) + " target, ";
    }
    return text + (settings.kaiser ? "Kaiser normalisation" : "no Kaiser normalisation");
}

void canonicalise(MatrixXd &pattern, MatrixXd &phi)
{
    const Index k = pattern.cols();
    const VectorXd variance = pattern.cwiseProduct(pattern * phi).colwise().sum();
    std::vector<Index> order(static_cast<std::size_t>(k));
    std::iota(order.begin(), order.end(), Index(0));
    std::stable_sort(order.begin(), order.end(), [&](Index a, Index b) { return variance(a) > variance(b); });
    MatrixXd sorted(pattern.rows(), k);
    MatrixXd sortedPhi(k, k);
    VectorXd sign(k);
    for (Index j = 0; j < k; ++j) {
        sorted.col(j) = pattern.col(order[std::size_t(j)]);
        sign(j) = sorted.col(j).sum() < 0 ? -1 : 1;
        sorted.col(j) *= sign(j);
    }
    for (Index j = 0; j < k; ++j)
        for (Index l = 0; l < k; ++l)
            sortedPhi(j, l) = sign(j) * sign(l) * phi(order[std::size_t(j)], order[std::size_t(l)]);
    pattern = std::move(sorted);
    phi = std::move(sortedPhi);
}

Rotation Rotate(const MatrixXd &loadings, const RotationSettings &settings)
{
    const Index k = loadings.cols();
    if (settings.method == RotationMethod::None) {
        Rotation rotation;
        rotation.settings = settings;
        rotation.pattern = loadings;
        rotation.phi = MatrixXd::Identity(k, k);
        canonicalise(rotation.pattern, rotation.phi);
        return rotation;
    }
    if (settings.method != RotationMethod::Promax)
        return search(loadings, settings, settings.method);
    return PromaxFromVarimax(search(loadings, settings, RotationMethod::Varimax), settings);
}

Rotation PromaxFromVarimax(Rotation rotation, const RotationSettings &settings)
{
    // The least squares fit of the varimax pattern's columns to the target.
    rotation.settings = settings;
    if (rotation.minima.empty())
        return rotation;
    // The normalized way fits the target to the varimax loadings with each row divided by its
    // length, and scales the rows back after.
    const MatrixXd &varimax = rotation.pattern;
    VectorXd lengths = VectorXd::Ones(varimax.rows());
    if (settings.promaxTarget == PromaxTarget::Normalized)
        for (Index i = 0; i < varimax.rows(); ++i)
            if (const double length = varimax.row(i).norm(); length > 0)
                lengths(i) = length;
    const MatrixXd base = lengths.cwiseInverse().asDiagonal() * varimax;
    const MatrixXd target = base.unaryExpr([&](double x) {
        return std::copysign(std::pow(std::abs(x), settings.promaxPower), x);
    });
    MatrixXd u = base.householderQr().solve(target);
    const VectorXd scale = (u.transpose() * u).inverse().diagonal().cwiseSqrt();
    u = u * scale.asDiagonal();
    rotation.pattern = lengths.asDiagonal() * (base * u);
    rotation.phi = (u.transpose() * u).inverse();
    canonicalise(rotation.pattern, rotation.phi);
    rotation.criterion = 0;
    rotation.gradientNorm = 0;
    rotation.minima = {{0, rotation.pattern, rotation.phi, rotation.starts}};
    rotation.notes.front() = "Promax (" + rotationSettingsText(settings) + ") from the varimax rotation; "
        + rotation.notes.front();
    return rotation;
}
