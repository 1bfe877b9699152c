#include "calc/analysis/factor_count.h"

#include "calc/analysis/linear_algebra.h"
#include "calc/analysis/quantile.h"
#include "calc/analysis/random_numbers.h"

#include <algorithm>
#include <cmath>

// Sources:
//   Horn, J. L. (1965). A rationale and test for the number of factors in factor analysis.
//     Psychometrika, 30(2), 179-185. (parallel analysis)
//   Velicer, W. F. (1976). Determining the number of components from the matrix of partial
//     correlations. Psychometrika, 41(3), 321-327. (the minimum average partial, MAP)
//   Cattell, R. B. (1966). The scree test for the number of factors. Multivariate Behavioral
//     Research, 1(2), 245-276.
//   Bartlett, M. S. (1933). On the theory of statistical regression. Proceedings of the Royal
//     Society of Edinburgh, 53, 260-283. (the Wishart matrix as a triangular product)
//   Marsaglia, G., & Tsang, W. W. (2000). A simple method for generating gamma variables. ACM
//     Transactions on Mathematical Software, 26(3), 363-372.

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

namespace {

VectorXd averagePartials(const MatrixXd &r, const DecreasingEigen &eig)
{
    const Index v = r.rows();
    VectorXd average(v - 1);
    MatrixXd partial = r;
    for (Index m = 0; m < v - 1; ++m) {
        if (m > 0) {
            const VectorXd loading = eig.vectors.col(m - 1) * std::sqrt(std::max(eig.values(m - 1), 0.0));
            partial -= loading * loading.transpose();
        }
        const VectorXd scale = partial.diagonal().cwiseMax(0).cwiseSqrt().cwiseInverse();
        const MatrixXd correlations = scale.asDiagonal() * partial * scale.asDiagonal();
        average(m) = (correlations.cwiseAbs2().sum() - correlations.diagonal().cwiseAbs2().sum()) / double(v * (v - 1));
    }
    return average;
}

ParallelAnalysis parallelAnalysis(const VectorXd &eigenvalues, std::int64_t observations, ParallelSettings settings)
{
    const Index v = eigenvalues.size();
    PortableRandom random(settings.seed);
    MatrixXd simulated(v, settings.simulations);
    for (int s = 0; s < settings.simulations; ++s) {
        // The centred cross products of N observations are Wishart with N - 1 degrees of freedom:
        // drawn as A A', A lower triangular with normal entries below the diagonal and the roots of
        // chi-squares with N - 1 - j degrees on it (Bartlett, 1933), so that a simulation costs
        // the same for any N.
        MatrixXd a = MatrixXd::Zero(v, v);
        for (Index j = 0; j < v; ++j) {
            a(j, j) = std::sqrt(random.chiSquare(double(observations - 1 - j)));
            for (Index i = j + 1; i < v; ++i)
                a(i, j) = random.normal();
        }
        const MatrixXd crossProducts = a * a.transpose();
        const VectorXd scale = crossProducts.diagonal().cwiseSqrt().cwiseInverse();
        simulated.col(s) = decreasingEigen(scale.asDiagonal() * crossProducts * scale.asDiagonal()).values;
    }
    ParallelAnalysis parallel{settings.simulations, settings.quantile, settings.seed, VectorXd(v), 0};
    // The quantile of each eigenvalue's simulations.
    for (Index m = 0; m < v; ++m) {
        std::vector<double> values;
        for (int s = 0; s < settings.simulations; ++s)
            values.push_back(simulated(m, s));
        std::sort(values.begin(), values.end());
        parallel.random(m) = sortedQuantile(values, settings.quantile);
    }
    while (parallel.suggested < v && eigenvalues(parallel.suggested) > parallel.random(parallel.suggested))
        ++parallel.suggested;
    return parallel;
}

} // namespace

FactorCountSuggestion SuggestFactorCount(const MatrixXd &correlations, std::optional<std::int64_t> observations,
                                         ParallelSettings settings)
{
    const DecreasingEigen eig = decreasingEigen(correlations);
    FactorCountSuggestion suggestion;
    suggestion.eigenvalues = eig.values;
    suggestion.aboveOne = (eig.values.array() > 1).count();
    suggestion.averagePartial = averagePartials(correlations, eig);
    Index smallest = 0;
    suggestion.averagePartial.minCoeff(&smallest);
    suggestion.mapSuggested = smallest;
    if (observations && settings.simulations > 0)
        suggestion.parallel = parallelAnalysis(eig.values, *observations, settings);
    return suggestion;
}
