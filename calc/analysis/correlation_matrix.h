#pragma once

#include "calc/text/matrix_errors.h"
#include "calc/text/mistake.h"

#include <Eigen/Dense>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The correlation matrix a paper prints, checked: symmetric within its printing, 1 on the
// diagonal, every correlation within -1 to 1, positive definite.
struct CorrelationMatrix {
    Eigen::MatrixXd values; // v by v, whole; a cell and its mirror as their mean
    std::vector<std::string> labels; // one per variable, empty where the text has none
    // How far each correlation may lie from what is printed: half a unit of the last digit of a
    // cell printed with decimals (0.0005 for ".123"); a cell printed without them ("0", "1") is
    // rounded as its column's cells with decimals are, or exact where none has any, as is the
    // diagonal's 1. Row by row, v by v; a mirrored cell takes its mirror's.
    std::vector<double> rounding;
    std::vector<TextSpan> spans; // where each cell stands in the text (a mirrored one at its mirror)
    std::vector<std::string> notes; // a squared multiple correlation of 1, one sentence each

    std::int64_t variables() const { return values.rows(); }
    // "V3" or the variable's label.
    std::string variableName(std::int64_t variable) const;
};

// Reads the matrix, whole or its lower triangle, with the labels, headers and separators any
// matrix text may have. The number of variables is the matrix's own; where `variables` is given it
// must be that. A text that is no such matrix throws, as any matrix text's failure does; a matrix
// that no data can have is a NotCorrelations mistake that names the cell.
std::variant<Mistake, CorrelationMatrix> ReadCorrelationMatrix(std::string_view text,
                                                               std::optional<std::int64_t> variables = std::nullopt,
                                                               std::string_view source = {});

// Half a unit of the last digit of a number as printed: 0.005 for "0.12" and "-,12", 0.5 for "1",
// 5e-5 for "1.2e-3".
double printedRounding(std::string_view number);
