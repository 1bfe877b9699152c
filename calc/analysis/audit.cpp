/*
 * Reads a published table together with the rounding of each cell, runs a grid of extractions and
 * rotations on the correlation matrix, and ranks the solutions by how well they give back the
 * print. AuditPublishedTable drives the work: it takes the grid from AuditConventions and passes
 * each minimum found first to MatchColumns, then to ComparePrinted, which needs the columns
 * already in printed order. The differences gather in one AuditCandidate per minimum. The verdict
 * relies on the final sort, since it takes the first candidate as the best.
 */
#include "calc/analysis/audit.h"

#include "calc/text/matrix_text.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using Eigen::Index;
using Eigen::MatrixXd;

namespace {

// A reproduced value rounds to the printed one when it lies within half a unit of the printed last
// digit; the slack absorbs the binary digits of decimals such as 0.005.
constexpr double kRoundingSlack = 1e-9;

// One limit above zero is enough to count as an early stop; with neither, the name of the
// extraction gets no suffix.
bool stopped(const PrincipalAxesStop &stop)
{
    return stop.maximumIterations > 0 || stop.sumOfCommunalities > 0;
}

} // namespace

PrintedTable ReadPrintedTable(std::string_view text, std::int64_t rows, std::int64_t columns, std::string_view source,
                              bool square)
{
    // Spans are asked for because the rounding is worked out from the characters of each cell, not
    // from its value.
    MatrixTextOptions options;
    options.spans = true;
    options.correlations = square;
    MatrixText read;
    try {
        read = readMatrixText(text, rows, columns, source, options);
    } catch (const RowColumnMismatch &) {
        // Only a square table gets a second reading, as a lower triangle. For a pattern the
        // mismatch goes straight to the caller, as does a failure of the second reading.
        if (!square)
            throw;
        options.lowerTriangle = true;
        read = readMatrixText(text, rows, columns, source, options);
    }
    PrintedTable table{MatrixXd(rows, columns), MatrixXd(rows, columns), std::move(read.labels)};
    for (Index i = 0; i < rows; ++i)
        for (Index j = 0; j < columns; ++j) {
            // Cells lie row by row: with 3 columns, row 2 and column 1 (from 0) is cell 7.
            const auto cell = static_cast<std::size_t>(i * columns + j);
            const TextSpan &span = read.spans[cell];
            table.values(i, j) = read.values[cell];
            // The printed text decides here: 0.3 and 0.30 are the same number, but the first may
            // be off by 0.05 and the second by 0.005.
            table.rounding(i, j) = printedRounding(text.substr(span.offset, span.length));
        }
    return table;
}

std::string AuditConvention::extractionText() const
{
    return extractionName(extraction) + (stopped(principalAxesStop) ? " stopped" : "");
}

std::string AuditConvention::settingsText() const
{
    return rotationSettingsText(rotation);
}

std::string principalAxesStopText()
{
    // The name is taken from a convention built for the purpose, so this sentence and the ranking
    // use the same words.
    return AuditConvention{ExtractionMethod::PrincipalAxes, kPsychPrincipalAxes, {}}.extractionText()
        + ": principal axes stopped as psych stops them, after "
        + std::to_string(kPsychPrincipalAxes.maximumIterations)
        + " iterations or once the sum of the communalities changes by at most "
        + formatMatrixValue(kPsychPrincipalAxes.sumOfCommunalities) + ".";
}

std::vector<AuditConvention> AuditConventions(const RotationSettings &search)
{
    std::vector<AuditConvention> conventions;
    for (const ExtractionRow &extraction : extractionRows())
        for (const PrincipalAxesStop &stop : extraction.audited)
            for (const RotationRow &rotation : rotationRows())
                for (RotationSettings settings : rotation.audited) {
                    // The settings are a copy of the table's row, so the caller's starts and seed
                    // change this convention alone. The order of these loops matters too:
                    // candidates that tie in the final ranking stay in it.
                    settings.starts = search.starts;
                    settings.seed = search.seed;
                    conventions.push_back({extraction.method, stop, settings});
                }
    return conventions;
}

std::vector<std::string> AuditedExtractions()
{
    // Default search settings will do, as the names depend only on the extraction and its stop.
    // Each name is kept where it first occurs, since many rotations share one extraction.
    std::vector<std::string> extractions;
    for (const AuditConvention &convention : AuditConventions({}))
        if (std::find(extractions.begin(), extractions.end(), convention.extractionText()) == extractions.end())
            extractions.push_back(convention.extractionText());
    return extractions;
}

// Expects the reproduced matrix to have the shape of the printed one, and Phi to be k by k. Time
// and memory grow with 2 to the power k, so this suits small counts of factors.
void MatchColumns(const MatrixXd &printed, const MatrixXd &reproduced, const MatrixXd &phi, AuditCandidate &candidate)
{
    const Index k = printed.cols();
    // cost(j, l): printed column j against reproduced column l, with l's better sign.
    MatrixXd cost(k, k);
    Eigen::MatrixXi sign(k, k);
    for (Index j = 0; j < k; ++j)
        for (Index l = 0; l < k; ++l) {
            // The sign of a factor is arbitrary, so a column is measured both as it is and
            // reflected. On a tie it keeps its sign.
            const double same = (printed.col(j) - reproduced.col(l)).squaredNorm();
            const double reflected = (printed.col(j) + reproduced.col(l)).squaredNorm();
            // A column that is not finite (a search that ended nowhere) matches any place worst,
            // and still has one: every printed column is given a reproduced one.
            cost(j, l) = std::isfinite(same) && std::isfinite(reflected) ? std::min(same, reflected)
                                                                          : std::numeric_limits<double>::max() / double(k + 1);
            sign(j, l) = reflected < same ? -1 : 1;
        }
    // The least total cost over the permutations, by the subsets of reproduced columns taken: the
    // printed columns are assigned in order, so a subset's size says which one comes next.
    const std::size_t subsets = std::size_t{1} << k;
    // An entry of best is the least cost of giving the reproduced columns in that bit set to the
    // first printed columns; chosen holds the column added last.
    std::vector<double> best(subsets, std::numeric_limits<double>::infinity());
    std::vector<int> chosen(subsets, -1);
    best[0] = 0;
    for (std::size_t taken = 0; taken < subsets; ++taken) {
        if (!std::isfinite(best[taken]))
            continue;
        // With k = 3, the set 101 in binary holds columns 0 and 2, which serve printed columns 0
        // and 1, so printed column 2 is next. Adding a bit gives a larger number, so the cost of a
        // set is final by the time the loop reaches it.
        const Index j = std::popcount(taken);
        if (j == k)
            continue;
        for (Index l = 0; l < k; ++l) {
            const std::size_t next = taken | (std::size_t{1} << l);
            // Skips a column already in the set, and a path that is no cheaper; of equal paths the
            // first found stays.
            if (next == taken || !(best[taken] + cost(j, l) < best[next]))
                continue;
            best[next] = best[taken] + cost(j, l);
            chosen[next] = static_cast<int>(l);
        }
    }
    candidate.columnOf.assign(static_cast<std::size_t>(k), 0);
    candidate.signOf.assign(static_cast<std::size_t>(k), 1);
    // Walks back from the full set: chosen gives the column of the last printed one, and removing
    // its bit leaves the set that served those before it.
    std::size_t taken = subsets - 1;
    for (Index j = k - 1; j >= 0; --j) {
        const int l = chosen[taken];
        candidate.columnOf[static_cast<std::size_t>(j)] = l;
        candidate.signOf[static_cast<std::size_t>(j)] = sign(j, l);
        taken &= ~(std::size_t{1} << l);
    }
    candidate.pattern.resize(reproduced.rows(), k);
    candidate.phi.resize(k, k);
    for (Index j = 0; j < k; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        candidate.pattern.col(j) = candidate.signOf[uj] * reproduced.col(candidate.columnOf[uj]);
        for (Index m = 0; m < k; ++m) {
            const auto um = static_cast<std::size_t>(m);
            // Phi takes the same order and signs as the pattern, so that the two still describe
            // one solution. With columns 1 and 0 and signs 1 and -1, the new phi(0, 1) is -phi(1,
            // 0); on the diagonal the sign cancels itself.
            candidate.phi(j, m) = candidate.signOf[uj] * candidate.signOf[um]
                * phi(candidate.columnOf[uj], candidate.columnOf[um]);
        }
    }
}

// Adds to the largest difference and the list of cells without clearing them, so each call needs a
// fresh candidate.
void ComparePrinted(const PrintedTable &pattern, const std::optional<PrintedTable> &phi, AuditCandidate &candidate)
{
    double squares = 0;
    std::int64_t cells = 0;
    const auto cell = [&](bool ofPhi, Index i, Index j, const PrintedTable &printed, double reproduced) {
        const double difference = std::abs(reproduced - printed.values(i, j));
        candidate.maxDifference = std::max(candidate.maxDifference, difference);
        squares += difference * difference;
        ++cells;
        // For a printed 0.03 with rounding 0.005, a reproduced 0.026 passes, while -0.021 differs
        // by 0.051 and is listed.
        if (difference > printed.rounding(i, j) + kRoundingSlack)
            candidate.beyondRounding.push_back({ofPhi, i, j, printed.values(i, j), reproduced});
    };
    for (Index i = 0; i < pattern.values.rows(); ++i)
        for (Index j = 0; j < pattern.values.cols(); ++j)
            cell(false, i, j, pattern, candidate.pattern(i, j));
    if (phi) {
        const PrintedTable &printed = *phi;
        // A cell above the diagonal printed otherwise than its mirror is a misprint to be named.
        const auto mirrored = [&](Index i, Index j) {
            // The rounding must agree as well: 0.3 mirrored by 0.30 makes both cells count, as
            // they allow different errors.
            return printed.values(i, j) == printed.values(j, i) && printed.rounding(i, j) == printed.rounding(j, i);
        };
        for (Index i = 0; i < printed.values.rows(); ++i)
            for (Index j = 0; j < printed.values.cols(); ++j)
                if (j < i || (j > i && !mirrored(i, j)))
                    cell(true, i, j, printed, candidate.phi(i, j));
    }
    candidate.rmsDifference = std::sqrt(squares / double(cells));
}

// Of the settings only the number of factors and the rotation's starts and seed are used; the
// extraction and rotation method come from the grid.
std::variant<Mistake, Audit> AuditPublishedTable(const CorrelationMatrix &correlations,
                                                 const AnalysisSettings &settings, const PrintedTable &pattern,
                                                 const std::optional<PrintedTable> &phi)
{
    // As many factors as variables, or more, leave nothing for an extraction to fit, and what it
    // gave could not be matched to the printed columns.
    if (settings.factors >= correlations.variables())
        return factorsBeyondVariables(settings.factors, correlations.variables());
    Audit audit;
    // Each extraction once, and its varimax search once for varimax and every promax.
    struct Extracted {
        AuditConvention convention;
        Extraction extraction;
        std::optional<Rotation> varimax;
    };
    std::vector<Extracted> extractions;
    for (const AuditConvention &convention : AuditConventions(settings.rotation)) {
        // The stop is compared along with the method, because principal axes run both converged
        // and stopped, with different loadings.
        auto extracted = std::find_if(extractions.begin(), extractions.end(), [&](const Extracted &done) {
            return done.convention.extraction == convention.extraction
                && done.convention.principalAxesStop.maximumIterations == convention.principalAxesStop.maximumIterations
                && done.convention.principalAxesStop.sumOfCommunalities == convention.principalAxesStop.sumOfCommunalities;
        });
        if (extracted == extractions.end()) {
            extractions.push_back({convention, Extract(correlations, settings.factors, convention.extraction,
                                                       convention.principalAxesStop), std::nullopt});
            // Adding an element can move the vector's storage, so the iterator is taken anew.
            extracted = std::prev(extractions.end());
        }
        const RotationMethod method = convention.rotation.method;
        Rotation rotation;
        if (method == RotationMethod::Varimax || method == RotationMethod::Promax) {
            RotationSettings varimax = convention.rotation;
            varimax.method = RotationMethod::Varimax;
            if (!extracted->varimax)
                extracted->varimax = Rotate(extracted->extraction.loadings, varimax);
            rotation = method == RotationMethod::Varimax ? *extracted->varimax
                                                         : PromaxFromVarimax(*extracted->varimax, convention.rotation);
        } else {
            rotation = Rotate(extracted->extraction.loadings, convention.rotation);
        }
        // A convention without a minimum leaves a note instead of a candidate. This relies on such
        // a rotation carrying at least one note.
        if (rotation.minima.empty()) {
            audit.notes.push_back(convention.extractionText() + ", " + rotationName(convention.rotation.method) + " ("
                                  + convention.settingsText() + "): " + rotation.notes.front());
            continue;
        }
        // Every minimum competes on its own, since a published solution may be a local minimum and
        // not the best one.
        for (std::size_t m = 0; m < rotation.minima.size(); ++m) {
            AuditCandidate candidate;
            candidate.convention = convention;
            candidate.minimum = static_cast<int>(m) + 1;
            candidate.minima = static_cast<int>(rotation.minima.size());
            MatchColumns(pattern.values, rotation.minima[m].pattern, rotation.minima[m].phi, candidate);
            ComparePrinted(pattern, phi, candidate);
            audit.candidates.push_back(std::move(candidate));
        }
    }
    // One cell off by 0.5 ranks before two cells off by 0.01. Full ties keep the order of the
    // grid.
    std::stable_sort(audit.candidates.begin(), audit.candidates.end(),
                     [](const AuditCandidate &a, const AuditCandidate &b) {
                         // A cell printed wrongly (a typo, a cell altered) counts once, not by how far.
                         if (a.beyondRounding.size() != b.beyondRounding.size())
                             return a.beyondRounding.size() < b.beyondRounding.size();
                         if (a.maxDifference != b.maxDifference)
                             return a.maxDifference < b.maxDifference;
                         return a.rmsDifference < b.rmsDifference;
                     });
    return audit;
}

std::string describeCell(const DifferingCell &cell, const std::vector<std::string> &rowNames)
{
    // The row names belong to the variables, so a row of Phi is given by number, as is a row
    // beyond the names. Numbers count from 1 in the text.
    const std::string row = cell.phi || static_cast<std::size_t>(cell.row) >= rowNames.size()
        ? std::to_string(cell.row + 1)
        : rowNames[static_cast<std::size_t>(cell.row)];
    return "row " + row + ", column " + std::to_string(cell.column + 1) + (cell.phi ? " of Phi" : " of the pattern")
        + ": printed " + formatMatrixValue(cell.printed) + ", reproduced " + formatFixed(cell.reproduced, 3);
}

namespace {

std::string conventionText(const AuditCandidate &candidate)
{
    return candidate.convention.extractionText() + " with " + rotationName(candidate.convention.rotation.method) + " ("
        + candidate.convention.settingsText() + ")"
        + (candidate.minima > 1
               ? ", minimum " + std::to_string(candidate.minimum) + " of " + std::to_string(candidate.minima)
               : "");
}

} // namespace

std::string Audit::verdict(const std::vector<std::string> &rowNames) const
{
    if (candidates.empty())
        return "No convention found a solution to compare with the table.";
    const AuditCandidate &best = candidates.front();
    if (best.reproduces()) {
        // The best is left out of this count: none ends the sentence, 1 gives "1 other does too",
        // 3 gives "3 others do too".
        const auto others = std::count_if(candidates.begin() + 1, candidates.end(),
                                          [](const AuditCandidate &c) { return c.reproduces(); });
        return "Reproduced within its rounding by " + conventionText(best) + ", largest difference "
            + formatFixed(best.maxDifference, 4)
            + (others == 0 ? std::string(".")
                           : "; " + std::to_string(others) + " other" + (others == 1 ? " does" : "s do") + " too.");
    }
    std::string verdict = "No convention reproduces the table within its rounding; the closest is "
        + conventionText(best) + ", largest difference " + formatFixed(best.maxDifference, 4) + ", with "
        + std::to_string(best.beyondRounding.size()) + (best.beyondRounding.size() == 1 ? " cell" : " cells")
        + " beyond rounding";
    constexpr std::size_t kCellsNamed = 3;
    // At least one cell is beyond rounding here, so the first pass always opens the parenthesis
    // that the return closes.
    for (std::size_t c = 0; c < std::min(kCellsNamed, best.beyondRounding.size()); ++c)
        verdict += (c == 0 ? " (" : "; ") + describeCell(best.beyondRounding[c], rowNames);
    if (best.beyondRounding.size() > kCellsNamed)
        verdict += "; and more";
    return verdict + ").";
}
