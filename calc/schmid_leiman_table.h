#pragma once

#include "calc/schmid_leiman.h"

#include <string>

enum class TableFormat { TabSeparated, CommaSeparated };

// The solution as a table that pastes into a spreadsheet: a header row ("Variable", "g", "F1*" ...
// "Ff*", "h2", "u2", "p2", "Factor"), one row per variable (its label or V1 ... Vv), an empty row,
// one row per summary coefficient (name, value), an empty row, the per-factor block (a header row,
// then g and F1 ... Ff: items, omega, omega hierarchical, H, FD) and PUC, and, when there are any,
// an empty row and one row per note. Values are printed as the influences are; a value that is not
// defined is an empty cell. Lines end with CR LF.
std::string FormatSchmidLeiman(const SchmidLeimanSolution &solution, TableFormat format);
