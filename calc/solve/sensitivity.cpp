#include "calc/solve/sensitivity.h"

#include "calc/analysis/quantile.h"
#include "calc/analysis/random_numbers.h"
#include "calc/solve/schmid_leiman.h"

#include <algorithm>
#include <cmath>

using Eigen::Index;
using Eigen::MatrixXd;

namespace {

// Draws of a matrix that is no correlation matrix are redrawn; so many in a row say that the
// rounding leaves hardly any, and the draw gives up.
constexpr int kRedrawsAllowed = 1000;

struct Coefficients {
    double omegaHierarchical = 0;
    double omegaTotal = 0;
    double explainedCommonVariance = 0;
    std::vector<double> general;
};

std::optional<Coefficients> schmidLeimanOf(const MatrixXd &pattern, const MatrixXd &phi, EstimationMethod method)
{
    const Index k = phi.rows();
    FactorCorrelations correlations{k, std::vector<double>(phi.data(), phi.data() + phi.size()), {}, {}};
    auto estimate = EstimateSecondOrderLoadings(correlations, method);
    if (!std::holds_alternative<SecondOrderEstimate>(estimate))
        return std::nullopt;
    std::vector<double> values;
    for (Index i = 0; i < pattern.rows(); ++i)
        for (Index j = 0; j < k; ++j)
            values.push_back(pattern(i, j));
    InfluenceMatrices matrices{Matrix::fromValues(pattern.rows(), k, std::move(values)),
                               Matrix::fromValues(k, 1, std::get<SecondOrderEstimate>(estimate).loadings)};
    auto solved = SchmidLeiman(matrices);
    auto *solution = std::get_if<SchmidLeimanSolution>(&solved);
    if (!solution || !solution->omegaHierarchical || !solution->omegaTotal || !solution->explainedCommonVariance)
        return std::nullopt;
    return Coefficients{*solution->omegaHierarchical, *solution->omegaTotal, *solution->explainedCommonVariance,
                        solution->general};
}

// The matrix drawn uniformly within each printed cell's rounding, a positive definite one.
std::optional<MatrixXd> redraw(const CorrelationMatrix &correlations, PortableRandom &random, int &refused)
{
    const Index v = correlations.values.rows();
    for (int attempt = 0; attempt < kRedrawsAllowed; ++attempt) {
        MatrixXd drawn = correlations.values;
        for (Index i = 1; i < v; ++i)
            for (Index j = 0; j < i; ++j) {
                const double rounding = correlations.rounding[static_cast<std::size_t>(i * v + j)];
                drawn(i, j) += (2 * random.uniform() - 1) * rounding;
                drawn(j, i) = drawn(i, j);
            }
        if (Eigen::LLT<MatrixXd>(drawn).info() == Eigen::Success)
            return drawn;
        ++refused;
    }
    return std::nullopt;
}

} // namespace

// The matrix as printed is one of those its rounding allows, so its value lies within the interval
// however the redrawn values fall around it.
Interval redrawnInterval(double point, std::vector<double> values)
{
    if (values.empty())
        return {point, point, point};
    std::sort(values.begin(), values.end());
    return {point, std::min(point, sortedQuantile(values, 0.025)), std::max(point, sortedQuantile(values, 0.975))};
}

Sensitivity PerturbAnalysis(const CorrelationMatrix &correlations, std::int64_t factors,
                            const AuditConvention &convention, const AuditCandidate &reference, int draws,
                            std::uint64_t seed, EstimationMethod method)
{
    Sensitivity sensitivity;
    const Index v = reference.pattern.rows();
    const Index k = reference.pattern.cols();
    const bool oblique = !isOrthogonal(convention.rotation.method);
    const std::optional<Coefficients> point =
        oblique ? schmidLeimanOf(reference.pattern, reference.phi, method) : std::nullopt;

    RotationSettings rotation = convention.rotation;
    rotation.starts = std::min(rotation.starts, kPerturbationStarts);
    sensitivity.rotationStarts = rotation.starts;
    std::vector<std::vector<double>> loadings(static_cast<std::size_t>(v * k));
    std::vector<std::vector<double>> general(static_cast<std::size_t>(v));
    std::vector<double> omegaHierarchical, omegaTotal, explained;
    PortableRandom random(seed);
    CorrelationMatrix drawn = correlations;
    for (int draw = 0; draw < draws; ++draw) {
        auto values = redraw(correlations, random, sensitivity.notPositiveDefinite);
        if (!values)
            break;
        drawn.values = std::move(*values);
        const Extraction extraction = Extract(drawn, factors, convention.extraction, convention.principalAxesStop);
        const Rotation rotated = Rotate(extraction.loadings, rotation);
        if (rotated.minima.empty())
            continue;
        // The minimum that follows the reference: the nearest after matching the columns.
        AuditCandidate followed;
        double nearest = std::numeric_limits<double>::infinity();
        for (const RotationMinimum &minimum : rotated.minima) {
            AuditCandidate candidate;
            MatchColumns(reference.pattern, minimum.pattern, minimum.phi, candidate);
            const double distance = (candidate.pattern - reference.pattern).cwiseAbs().maxCoeff();
            if (distance < nearest) {
                nearest = distance;
                followed = std::move(candidate);
            }
        }
        ++sensitivity.draws;
        sensitivity.largestStray = std::max(sensitivity.largestStray, nearest);
        for (Index i = 0; i < v; ++i)
            for (Index j = 0; j < k; ++j)
                loadings[static_cast<std::size_t>(i * k + j)].push_back(followed.pattern(i, j));
        if (!point)
            continue;
        const auto coefficients = schmidLeimanOf(followed.pattern, followed.phi, method);
        if (!coefficients) {
            ++sensitivity.withoutSecondOrder;
            continue;
        }
        omegaHierarchical.push_back(coefficients->omegaHierarchical);
        omegaTotal.push_back(coefficients->omegaTotal);
        explained.push_back(coefficients->explainedCommonVariance);
        for (Index i = 0; i < v; ++i)
            general[static_cast<std::size_t>(i)].push_back(coefficients->general[static_cast<std::size_t>(i)]);
    }

    for (Index i = 0; i < v; ++i)
        for (Index j = 0; j < k; ++j)
            sensitivity.loadings.push_back(
                redrawnInterval(reference.pattern(i, j), loadings[static_cast<std::size_t>(i * k + j)]));
    if (point) {
        sensitivity.omegaHierarchical = redrawnInterval(point->omegaHierarchical, omegaHierarchical);
        sensitivity.omegaTotal = redrawnInterval(point->omegaTotal, omegaTotal);
        sensitivity.explainedCommonVariance = redrawnInterval(point->explainedCommonVariance, explained);
        for (Index i = 0; i < v; ++i)
            sensitivity.general.push_back(redrawnInterval(point->general[static_cast<std::size_t>(i)],
                                                          general[static_cast<std::size_t>(i)]));
    }
    return sensitivity;
}
