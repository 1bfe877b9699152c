#pragma once

#include "calc/solve/analysis_form.h"

#include <cstdint>
#include <string>
#include <string_view>

// varnex-calc's command line: what it says in --help, and the options read from it.

// A command line that cannot be run as given: the sentence that says why.
struct UsageError {
    std::string text;
};

// A count given in digits but outside its range: the sentence that says so. Such a count stops
// the program as the calculation's own counts do (--variables 3), not as bad usage.
struct CountOutOfRange {
    std::string text;
};

struct Options {
    std::string variables;
    std::string factors;
    std::string pattern;
    std::string loadings;           // the loadings' file, or Phi's with --factor-correlations
    std::string factorCorrelations; // in place of the loadings: Phi, to estimate them from
    EstimationMethod method = EstimationMethod::MinimumResidual;
    std::string report; // the HTML report's file; empty for none
    std::int64_t secondOrderFactors = 1;
    bool schmidLeiman = false;
    bool csv = false;
    bool help = false;
    bool version = false;

    // In place of the pattern and the loadings: a correlation matrix to analyse, with the
    // settings of the analysis (its texts are filled in once the files are read).
    std::string correlations;
    std::string observations;
    AnalysisForm form;
    bool suggestFactors = false;
    std::string patternOut; // the rotated pattern's file; empty for none
    std::string phiOut;     // the factor correlations' file

    // With the correlations: the published pattern (and Phi) to check against them.
    std::string audit;
    std::string auditPhi;

    bool analysing() const { return !correlations.empty(); }
};

// "'--name'", as messages quote an option.
std::string option(std::string_view name);

// Throws UsageError or CountOutOfRange.
Options parseArguments(int argc, char **argv);
