#pragma once

#include <string>
#include <string_view>

// Names that statistics programs print in and around a table of loadings. Each is compared with
// its case ignored and its blanks taken as one space (a summary's name without its blanks).

// A line under a table that sums or describes its columns and is never a row: "SS loadings",
// "Proportion Var", "Cumulative Var", "Eigenvalue", "Sum", "% of variance", "Mean", "SD", a scale's
// reliability ("α", "omega", "CR", "AVE") and their kin.
bool isSummaryRowName(std::string_view label);

// A column printed beside the loadings that holds no loading: psych's "h2", "u2", "com" and
// "item" (the row's place before sorting), "communality", lavaan's "unique.var".
bool isStatisticColumnName(std::string_view name);

// Those names, as a message lists them: "h2, u2, ... and item".
std::string statisticColumnNames();

// A column of a model's estimates table: "Std.Err", "z-value", "P(>|z|)", "Std.all", "ci.lower".
// Such a table lists each loading on a line of its own with its statistics.
bool isEstimationColumnName(std::string_view name);

// A word that may stand before the factors' numbers in a header: "Factor" in "Factor 1 2 3".
bool isFactorWord(std::string_view word);

// A word that begins a caption with its number: "Table" in "Table 2. Pattern matrix", "Figure".
bool isCaptionWord(std::string_view word);
