#pragma once

#include "calc/text/matrix.h"
#include "calc/solve/schmid_leiman.h"

// Adds to a Schmid-Leiman solution what it says about each factor: each variable's first-order
// factor, and for the general factor and each first-order factor its items, omega, omega
// hierarchical, H and factor determinacy, then PUC. A coefficient that is not defined is left
// empty, with a note. Throws OverflowOrUnderflowException when a value overflows.
void addFactorCoefficients(const Matrix &pattern, const Matrix &loadings, SchmidLeimanSolution &solution);
