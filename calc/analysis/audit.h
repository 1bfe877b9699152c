#pragma once

#include "calc/analysis/analysis.h"

#include <Eigen/Dense>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Which analysis reproduces a published table: every convention the common programs follow run on
// the paper's correlation matrix, each minimum it has matched to the printed pattern (and Phi), and
// the conventions ranked by how far they lie from what is printed.

// A table as printed: its values and how far each may lie from what it stands for, half a unit of
// its last printed digit.
struct PrintedTable {
    Eigen::MatrixXd values;
    Eigen::MatrixXd rounding;
    std::vector<std::string> labels; // the rows' labels, empty where the text has none
};

// Reads a table of `rows` by `columns` numbers with any matrix text's layout; a square one may be
// printed as its lower triangle. Throws as any matrix text's failure does, naming `source`.
PrintedTable ReadPrintedTable(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                              bool square = false);

// One way of analysing: the extraction (principal axes converged, or stopped early as a program
// stops them) and the rotation.
struct AuditConvention {
    ExtractionMethod extraction = ExtractionMethod::MinimumResidual;
    PrincipalAxesStop principalAxesStop{};
    RotationSettings rotation{};

    std::string extractionText() const; // "minres", "paf", "paf stopped"
    std::string settingsText() const;   // the rotation's settings
};

// The extractions an audit runs, as its ranking names them ("minres", "paf stopped"), in order.
std::vector<std::string> AuditedExtractions();

// What "paf stopped" means, in one sentence.
std::string principalAxesStopText();

// The searches of an audit: 4 extractions by 5 criteria (oblimin with and without Kaiser's
// normalisation, geomin's two epsilons, and varimax, from which every promax follows).
inline constexpr int kAuditExtractions = 4;
inline constexpr int kAuditSearches = kAuditExtractions * 5;
// The random starts of each search of an audit, unless the user asks for others: 20 searches at
// 100 starts each would take some 20 times one analysis.
inline constexpr int kAuditStarts = 25;

// Every convention an audit tries, each search with `search`'s starts and seed: minres, ml,
// principal axes converged and stopped as psych stops them (at most 50 iterations, or once the sum
// of the communalities changes by at most .001); oblimin (gamma 0, also called quartimin) with
// and without Kaiser's normalisation, geomin with epsilon .01 and .001, promax with powers 3 and
// 4 to the raw and the normalized target, and varimax.
std::vector<AuditConvention> AuditConventions(const RotationSettings &search);

// A printed cell that no rounding of the reproduced value gives.
struct DifferingCell {
    bool phi = false; // a cell of Phi, not of the pattern
    std::int64_t row = 0;
    std::int64_t column = 0; // the published table's, from 0
    double printed = 0;
    double reproduced = 0;
};

// One minimum of one convention, its columns matched to the published ones.
struct AuditCandidate {
    AuditConvention convention;
    int minimum = 1;                 // 1 for the best (lowest criterion) of the convention's minima
    int minima = 1;                  // how many it found
    std::vector<std::int64_t> columnOf; // the published column j is the reproduced column columnOf[j]
    std::vector<int> signOf;            // ... multiplied by signOf[j]
    Eigen::MatrixXd pattern;         // reproduced, in the published columns' order and signs
    Eigen::MatrixXd phi;
    double maxDifference = 0;        // over the pattern's cells and, with Phi, its cells off the diagonal
                                     // (above it only where the print is not symmetric)
    double rmsDifference = 0;
    std::vector<DifferingCell> beyondRounding;

    bool reproduces() const { return beyondRounding.empty(); }
};

struct Audit {
    std::vector<AuditCandidate> candidates; // best first: by the cells beyond rounding, the largest difference, the root mean square
    std::vector<std::string> notes;         // conventions that found no minimum, one sentence each

    // Which convention reproduces the table within its rounding, or that none does and the closest.
    std::string verdict(const std::vector<std::string> &rowNames) const;
};

// The printed pattern is v by K (v the matrix's variables, K `settings.factors`); Phi K by K. Refuses,
// as Analyse does, K not below v.
std::variant<Mistake, Audit> AuditPublishedTable(const CorrelationMatrix &correlations,
                                                 const AnalysisSettings &settings, const PrintedTable &pattern,
                                                 const std::optional<PrintedTable> &phi);

// Matches the columns of `reproduced` to those of `printed` (a permutation and signs) with the
// least sum of squared differences; `pattern` and `phi` of the candidate come out in the printed
// order.
void MatchColumns(const Eigen::MatrixXd &printed, const Eigen::MatrixXd &reproduced, const Eigen::MatrixXd &phi,
                  AuditCandidate &candidate);

// Compares the candidate's pattern and Phi, in the printed columns' order and signs (as MatchColumns
// leaves them), with the printed tables: the largest and root mean square difference, and the cells
// that no rounding of the reproduced value gives. A difference of exactly half a unit of the last
// printed digit is within rounding. Phi's cells above the diagonal are compared where the print is
// not symmetric; elsewhere they are those below it (a lower triangle printed is mirrored).
void ComparePrinted(const PrintedTable &pattern, const std::optional<PrintedTable> &phi, AuditCandidate &candidate);

// "row WordMeaning, column 3 of the pattern: printed 0.03, reproduced -0.021".
std::string describeCell(const DifferingCell &cell, const std::vector<std::string> &rowNames);
