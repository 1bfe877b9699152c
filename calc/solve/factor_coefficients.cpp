#include "calc/solve/factor_coefficients.h"

#include "calc/solve/arithmetic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string factorName(std::int64_t factor) { return "F" + std::to_string(factor + 1); }

// Each variable belongs to the first-order factor of its largest pattern coefficient in absolute
// value, the first one on a tie; a row of zeros belongs to none.
std::optional<std::int64_t> assignedFactor(const Matrix &pattern, std::int64_t variable)
{
    std::optional<std::int64_t> factor;
    double largest = 0;
    for (std::int64_t j = 0; j < pattern.columns(); ++j) {
        if (const double size = std::abs(pattern.at(variable, j)); size > largest) {
            largest = size;
            factor = j;
        }
    }
    return factor;
}

// sqrt(lambda' Sigma^-1 lambda) with Sigma = L L': the norm of L^-1 lambda.
double determinacy(const std::vector<double> &l, std::size_t n, const std::vector<double> &lambda)
{
    std::vector<double> y(n);
    double square = 0;
    for (std::size_t r = 0; r < n; ++r) {
        double sum = lambda[r];
        for (std::size_t k = 0; k < r; ++k)
            sum -= l[r * n + k] * y[k];
        y[r] = sum / l[r * n + r];
        square += y[r] * y[r];
    }
    return std::sqrt(checkedFinite(square));
}

} // namespace

void addFactorCoefficients(const Matrix &pattern, const Matrix &loadings, SchmidLeimanSolution &solution)
{
    const std::int64_t v = solution.variables;
    const std::int64_t f = solution.factors;
    const auto n = static_cast<std::size_t>(v);

    std::vector<std::vector<std::int64_t>> items(static_cast<std::size_t>(f));
    for (std::int64_t i = 0; i < v; ++i) {
        const auto factor = assignedFactor(pattern, i);
        solution.assignedFactor.push_back(factor);
        if (factor)
            items[static_cast<std::size_t>(*factor)].push_back(i);
        else
            solution.notes.push_back(solution.variableNames[static_cast<std::size_t>(i)]
                                     + " has no pattern coefficient other than 0, so it belongs to no first-order "
                                       "factor.");
    }

    // The model-implied correlation matrix Sigma = g g' + S S' + diag(u2), whose diagonal is
    // g_i^2 + sum_j s_ij^2 + u2_i = h2_i + u2_i = 1.
    std::vector<double> sigma(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            double value = solution.general[i] * solution.general[k];
            for (std::int64_t j = 0; j < f; ++j)
                value += solution.residualizedAt(std::int64_t(i), j) * solution.residualizedAt(std::int64_t(k), j);
            sigma[i * n + k] = checkedFinite(value + (i == k ? solution.uniqueness[i] : 0.0));
        }
    }
    // A pivot this small relative to the unit diagonal counts as zero: the matrix is singular.
    const auto factor = choleskyFactor(sigma, n, 1e-12);
    if (!factor)
        solution.notes.push_back("The correlation matrix the loadings imply is not positive definite (a Heywood "
                                 "case), so the factor determinacies (FD) are left empty.");
    // A determinacy is a correlation: one above 1 (beyond rounding) comes of a Heywood case.
    const auto determinacyOf = [&](const std::vector<double> &lambda, const std::string &name) -> std::optional<double> {
        if (!factor)
            return std::nullopt;
        const double value = determinacy(*factor, n, lambda);
        if (value > 1 + kRoundingTolerance) {
            solution.notes.push_back("The factor determinacy (FD) of " + name
                                     + " is above 1 (a Heywood case), so it is left empty.");
            return std::nullopt;
        }
        return std::min(value, 1.0);
    };

    // The general factor: all variables, the coefficients of the whole table, and its FD.
    solution.generalFactor = {v, solution.omegaTotal, solution.omegaHierarchical, solution.constructReplicability,
                              determinacyOf(solution.general, "g")};

    for (std::int64_t j = 0; j < f; ++j) {
        const std::vector<std::int64_t> &members = items[static_cast<std::size_t>(j)];
        // D_j, the variance the loadings imply for the sum of F_j's items, built as D of the whole
        // table: (sum g)^2 + sum over k of (sum s_ik)^2 + sum u2, the middle term from the
        // squares, (sum P1ik)^2 (1 - P2k^2).
        double generalSum = 0;
        double uniquenessSum = 0;
        for (std::int64_t i : members) {
            generalSum = checkedFinite(generalSum + solution.general[static_cast<std::size_t>(i)]);
            uniquenessSum = checkedFinite(uniquenessSum + solution.uniqueness[static_cast<std::size_t>(i)]);
        }
        double groupSums = 0; // sum over k of (sum over the items of s_ik)^2
        double ownGroupSum = 0; // (sum over the items of s_ij)^2
        for (std::int64_t k = 0; k < f; ++k) {
            double column = 0;
            for (std::int64_t i : members)
                column = checkedFinite(column + pattern.at(i, k));
            const double term = checkedFinite(checkedFinite(column * column) * residualShare(loadings.at(k, 0)));
            groupSums = checkedFinite(groupSums + term);
            if (k == j)
                ownGroupSum = term;
        }
        const double d = checkedFinite(checkedFinite(generalSum * generalSum + groupSums) + uniquenessSum);

        SchmidLeimanSolution::FactorCoefficients coefficients;
        coefficients.items = static_cast<std::int64_t>(members.size());
        // Omega subscale (D_j - sum u2) / D_j: the share of the items' sum that is common
        // variance; omega hierarchical subscale (sum s_ij)^2 / D_j: the share that is F_j's alone.
        if (d > 0) {
            coefficients.omega = checkedFinite((d - uniquenessSum) / d);
            coefficients.omegaHierarchical = checkedFinite(ownGroupSum / d);
        } else if (members.empty()) {
            solution.notes.push_back(factorName(j) + " has no variables, so its omegas are left empty.");
        } else {
            solution.notes.push_back("The variance the loadings imply for the sum of " + factorName(j)
                                     + "'s variables is not positive, so its omegas are left empty.");
        }
        std::vector<double> column(n);
        for (std::size_t i = 0; i < n; ++i)
            column[i] = solution.residualizedAt(std::int64_t(i), j);
        coefficients.replicability = constructReplicability(column);
        if (!coefficients.replicability)
            solution.notes.push_back("A residualized loading on " + factorName(j)
                                     + "* is above 1 in absolute value, so its H is left empty.");
        coefficients.determinacy = determinacyOf(column, factorName(j) + "*");
        solution.groupFactors.push_back(coefficients);
    }

    // PUC, the share of the correlations between variables that join two different first-order
    // factors: 1 - sum of n_j (n_j - 1) / 2 over v (v - 1) / 2.
    if (v >= 2) {
        double withinPairs = 0;
        for (const auto &members : items)
            if (!members.empty())
                withinPairs += double(members.size()) * double(members.size() - 1) / 2;
        solution.percentUncontaminated = 1 - withinPairs / (double(v) * double(v - 1) / 2);
    }
}
