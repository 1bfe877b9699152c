#pragma once

#include <Eigen/Dense>

// The step of Newton's method that the analysis's minimisations take: -(H + dI)^-1 g with the
// least damping d that makes H + dI positive definite, so that the step descends. Each
// minimisation keeps its own line search and its own rule for when to stop.

// Damping tried: 0, then 1e-8 max(1, max |H_ii|), ten times more at each further try. A Hessian
// that no damping can make positive definite (one that holds NaN or infinity) ends after this many.
inline constexpr int kNewtonStepTries = 40;

struct NewtonStep {
    bool found = false;    // none: no try made H + dI positive definite, or the step was not finite
    Eigen::VectorXd step;  // -(H + dI)^-1 g, where found
    double damping = 0;    // d, where found
    int tries = 0;         // factorisations tried, at most kNewtonStepTries
};

// Only `hessian` symmetrised, (H + H') / 2, is used: a Hessian from differences of the
// gradient is symmetric only within their error.
NewtonStep dampedNewtonStep(const Eigen::VectorXd &gradient, const Eigen::MatrixXd &hessian);
