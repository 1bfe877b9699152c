#pragma once

#include "calc/solve/solution_tables.h"

#include <vector>

class QGroupBox;
class QString;
class QTableView;
class QWidget;
class SolutionTableModel;

// The views that the Hierarchical Solution and the correlation matrix's windows show their typed
// tables in.

// A read-only table of `model`: the columns as wide as their contents, named for assistive tools.
QTableView *createSolutionTable(QWidget *parent, SolutionTableModel *model, const QString &name);

// Each coefficient in a label of its own in `box` (which has a layout), replacing those it held:
// its name and three decimals, and in its tooltip what it measures and every digit.
void showCoefficients(QGroupBox *box, const std::vector<SolutionCoefficient> &coefficients);
