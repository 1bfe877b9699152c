#include "calc/analysis/newton_step.h"

#include <algorithm>

NewtonStep dampedNewtonStep(const Eigen::VectorXd &gradient, const Eigen::MatrixXd &hessian)
{
    const Eigen::MatrixXd symmetric = (hessian + hessian.transpose()) / 2;
    NewtonStep result;
    double damping = 0;
    while (result.tries < kNewtonStepTries) {
        ++result.tries;
        Eigen::MatrixXd damped = symmetric;
        damped.diagonal().array() += damping;
        const Eigen::LLT<Eigen::MatrixXd> factor(damped);
        // Eigen's factorisation passes a NaN pivot as positive: a factor that is not finite is no
        // factor of a positive definite matrix.
        if (factor.info() == Eigen::Success && factor.matrixLLT().diagonal().allFinite()) {
            Eigen::VectorXd step = -factor.solve(gradient);
            if (!step.allFinite())
                return result;
            result.found = true;
            result.step = std::move(step);
            result.damping = damping;
            return result;
        }
        damping = damping == 0 ? 1e-8 * std::max(1.0, symmetric.diagonal().cwiseAbs().maxCoeff()) : damping * 10;
    }
    return result;
}
