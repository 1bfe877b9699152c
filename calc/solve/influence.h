#pragma once

#include "calc/text/matrix.h"
#include "calc/text/mistake.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The influence of the second-order factors on each observed variable: the product of the
// first-order pattern matrix (v variables by f factors) and the second-order loadings (f by k).
// The window works with one second-order factor; the command-line front end also with several.

// The two counts, read and within their ranges.
struct InfluenceCounts {
    std::int64_t variables;
    std::int64_t factors;
};

// Steps one to four of the calculation alone: reads and checks the counts (and the number of
// second-order factors) without looking at any matrix text, so that a caller can refuse bad
// counts before it reads a matrix from a file.
std::variant<Mistake, InfluenceCounts> CheckCounts(std::string_view variableCount, std::string_view factorCount,
                                                       std::int64_t secondOrderFactors = 1);

// The names of the two matrix texts as the user knows them (a field's caption, a file's name):
// every failure to read one starts with its name. Empty names add nothing.
struct MatrixSources {
    std::string_view pattern;
    std::string_view loadings;
};

struct InfluenceMatrices {
    Matrix pattern;
    Matrix loadings;
};

// Checks the counts, builds both matrices, then checks that neither matrix text is empty; the
// first failed check gives its mistake. Failures of the matrix library pass through, as the
// exceptions they are (the window leaves them to the application's report of errors).
std::variant<Mistake, InfluenceMatrices> PrepareInfluence(std::string_view variableCount,
                                                              std::string_view factorCount,
                                                              std::string_view patternText,
                                                              std::string_view loadingsText,
                                                              std::int64_t secondOrderFactors = 1,
                                                              MatrixSources sources = {});

enum class LineEnd { CrLf, Lf };

// One row of the product per line, values separated by a tab, each line ended by CR LF as the
// result's text is (a text area shows it with its own line ends), or by LF for a terminal or a pipe.
std::string FormatInfluence(const InfluenceMatrices &matrices, LineEnd lineEnd = LineEnd::CrLf);
