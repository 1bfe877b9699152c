#pragma once

#include "calc/analysis/methods.h"

#include <Eigen/Dense>

#include <cstdint>
#include <string>
#include <vector>

// Rotations of unrotated loadings A (v by K) to a pattern P and factor correlations Phi with
// P Phi P' = A A', each to a tight optimum, from the identity and from random starts.

bool isOrthogonal(RotationMethod method);
// The method's name as the command line gives it ("oblimin", "promax"), and the settings that
// change its result in words ("gamma 0, Kaiser normalisation").
std::string rotationName(RotationMethod method);
std::string rotationSettingsText(const RotationSettings &settings);

// One minimum the search found: its criterion, its canonical pattern and Phi, and how many starts
// ended in it.
struct RotationMinimum {
    double criterion = 0;
    Eigen::MatrixXd pattern;
    Eigen::MatrixXd phi;
    int starts = 0;
};

struct Rotation {
    RotationSettings settings;
    Eigen::MatrixXd pattern; // canonical: columns by explained variance, each with a positive sum
    Eigen::MatrixXd phi;     // the identity after an orthogonal rotation or none
    double criterion = 0;    // at the best minimum, of the loadings as rotated (normalised where Kaiser's is on)
    double gradientNorm = 0; // the projected gradient's norm at the best minimum
    int starts = 0;          // every start tried, the identity included
    int converged = 0;       // starts that ended at a minimum (projected gradient below 1e-12)
    int withoutStep = 0;     // starts that did not, ended where Newton's method's Hessian could
                             // not be made positive definite
    std::vector<RotationMinimum> minima; // distinct, best first
    std::vector<std::string> notes;      // how the search ended, one sentence each

    Eigen::MatrixXd structure() const { return pattern * phi; }
};

Rotation Rotate(const Eigen::MatrixXd &loadings, const RotationSettings &settings);

// Promax (`settings`) from a varimax rotation made with the same Kaiser normalisation, as Rotate
// makes it: for trying several powers and targets on one varimax search.
Rotation PromaxFromVarimax(Rotation varimax, const RotationSettings &settings);

// Orders the columns by explained variance (sum_i P_ij (P Phi)_ij, largest first) and reflects each
// to a positive sum; Phi follows.
void canonicalise(Eigen::MatrixXd &pattern, Eigen::MatrixXd &phi);
