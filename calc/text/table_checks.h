#pragma once

#include "calc/text/line_roles.h"
#include "calc/text/matrix_text.h"

#include <vector>

// The rows as the table: exactly the expected rows, each of its numbers; labels on every row or
// none, each given once; no row's number taken for a loading; every entry a finite number.
MatrixText checkTable(const TableText &table, const LineRoles &roles, const std::vector<TableRow> &rows);
