#pragma once

#include "calc/solve/schmid_leiman.h"
#include "calc/solve/solution_tables.h"

#include <string>

enum class TableFormat { TabSeparated, CommaSeparated };

// The solution as a table that pastes into a spreadsheet, rendered from TabulateSolution: the
// variables' table (a header row, then one row per variable, named by its label or V1 ... Vv), an
// empty row, one row per coefficient of the whole solution (ECV, omega hierarchical, omega total,
// H, PUC), an empty row, the factors' table (a header row, then g and F1 ... Ff), and, when there
// are any, an empty row and one row per note. Values carry every digit (15 significant, as the
// influences); a value that is not defined is an empty cell. A label that a spreadsheet would take
// for a formula begins with an apostrophe; a cell holding the separator, a quote or a line end is
// quoted. Lines end with LF.
std::string FormatSchmidLeiman(const SolutionTables &tables, TableFormat format);
// The same, tabulated from the solution, for a caller that holds no tables.
std::string FormatSchmidLeiman(const SchmidLeimanSolution &solution, TableFormat format);

// One typed table alone, as the solution's tables are written: a header row, then its rows.
std::string FormatTable(const SolutionTable &table, TableFormat format);
