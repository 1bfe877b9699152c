#pragma once

#include "calc/solve/influence.h"
#include "calc/solve/schmid_leiman.h"

#include <string>
#include <string_view>

// What a report shows: the two matrix texts as they were entered, under their names, and what
// was computed from them.
struct ReportInput {
    std::string_view patternName;
    std::string_view patternText;
    std::string_view loadingsName;
    std::string_view loadingsText;
    const InfluenceMatrices &matrices;
    const SchmidLeimanSolution &solution;
};

// One self-contained HTML page (inline CSS and SVG; no script, nothing fetched): the inputs, the
// influences, the whole Schmid-Leiman table with the per-factor block and the notes, the path
// diagram, the variance of each variable, and the sources of the formulas.
std::string FormatReport(const ReportInput &input);
