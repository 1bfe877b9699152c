#include "calc/analysis/correlation_matrix.h"

#include "calc/analysis/linear_algebra.h"
#include "calc/text/count.h"
#include "calc/text/decimal_number.h"
#include "calc/text/matrix_text.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>

namespace {

// The smallest eigenvalue of a matrix that is positive definite in more than rounding: smaller
// ones leave the inverse that the squared multiple correlations and maximum likelihood need
// dominated by rounding error.
constexpr double kSmallestEigenvalue = 1e-10;
// A printed number and the decimal it stands for differ in their last binary digits: so much is
// allowed beyond the printed rounding.
constexpr double kBinarySlack = 1e-12;

Mistake notCorrelations(std::string message, std::string_view source, std::optional<TextSpan> span)
{
    return Mistake{Mistake::Kind::NotCorrelations, std::move(message), std::string(source), span};
}

// The count of numbers in the text, as a person would count them on the screen (blanks, tabs,
// bars and semicolons separate them): a guess at the matrix's size, which reading then proves.
std::size_t numbersIn(std::string_view text, bool commasSeparate)
{
    std::size_t count = 0;
    std::size_t at = 0;
    const std::string_view separators = commasSeparate ? " \t\r\n|;," : " \t\r\n|;";
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(separators, at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        std::string_view word = text.substr(start, end - start);
        if (!word.empty() && (word.front() == '-' || word.front() == '+'))
            word.remove_prefix(1);
        if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word.front())) || word.front() == '.'))
            ++count;
        at = end;
    }
    return count;
}

// The numbers of variables a text of `numbers` numbers could print, whole or as a lower triangle
// (with or without a row of labels and a column of numbers), most likely first: the sizes whose
// matrix holds nearest that many numbers.
std::vector<std::int64_t> likelySizes(std::string_view text)
{
    const std::size_t counts[] = {numbersIn(text, false), numbersIn(text, true)};
    const auto distance = [&](std::int64_t size) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const std::size_t count : counts)
            for (const double held : {double(size * size), double(size * (size + 1) / 2)})
                nearest = std::min(nearest, std::abs(double(count) - held));
        return nearest;
    };
    std::vector<std::int64_t> sizes;
    std::set<std::int64_t> seen;
    for (const std::size_t count : counts) {
        const double numbers = double(count);
        const auto whole = std::int64_t(std::lround(std::sqrt(numbers)));
        const auto triangle = std::int64_t(std::lround((std::sqrt(8 * numbers + 1) - 1) / 2));
        for (const std::int64_t guess : {whole, triangle})
            for (const std::int64_t delta : {0, -1, 1, -2, 2, -3})
                if (kVariableRange.holds(guess + delta) && seen.insert(guess + delta).second)
                    sizes.push_back(guess + delta);
    }
    std::stable_sort(sizes.begin(), sizes.end(),
                     [&](std::int64_t a, std::int64_t b) { return distance(a) < distance(b); });
    return sizes;
}

// How far each cell may lie from what is printed. A cell printed with decimals (".123", "1.2e-3")
// stands for any value within half a unit of its last digit. One printed without ("0", "1", "0e3")
// is either exact or, among cells with decimals, a rounded value that the program that printed it
// shortened: off the diagonal it takes the printing of its column's (or else the matrix's) cells
// with decimals, and is exact where no cell has any. The diagonal's whole 1 is exact.
std::vector<double> printedRoundings(std::string_view text, const std::vector<TextSpan> &spans, std::int64_t v)
{
    std::vector<double> rounding(spans.size(), 0);
    std::vector<bool> decimal(spans.size(), false);
    std::vector<double> column(std::size_t(v), 0);
    double matrix = 0;
    for (std::size_t at = 0; at < spans.size(); ++at) {
        const std::string_view printed = text.substr(spans[at].offset, spans[at].length);
        const std::string_view mantissa = printed.substr(0, printed.find_first_of("eE"));
        const std::size_t point = mantissa.find_first_of(".,");
        decimal[at] = point != std::string_view::npos && point + 1 < mantissa.size();
        if (!decimal[at])
            continue;
        rounding[at] = printedRounding(printed);
        if (at / std::size_t(v) != at % std::size_t(v)) {
            column[at % std::size_t(v)] = std::max(column[at % std::size_t(v)], rounding[at]);
            matrix = std::max(matrix, rounding[at]);
        }
    }
    for (std::size_t at = 0; at < spans.size(); ++at)
        if (!decimal[at] && at / std::size_t(v) != at % std::size_t(v))
            rounding[at] = column[at % std::size_t(v)] > 0 ? column[at % std::size_t(v)] : matrix;
    return rounding;
}

// Whether every cell above the diagonal is 0, as a spreadsheet pads a lower triangle.
bool zerosAboveDiagonal(const Eigen::MatrixXd &values)
{
    for (Eigen::Index i = 0; i < values.rows(); ++i)
        for (Eigen::Index j = i + 1; j < values.cols(); ++j)
            if (values(i, j) != 0)
                return false;
    return true;
}

constexpr const char *kZerosAboveDiagonal =
    " Every cell above the diagonal holds 0: for the lower triangle alone, leave those cells empty.";

// Of the failures of several readings of one text, the one that read furthest into it speaks: the
// reading of the size and layout the text was meant to have fails last, at the place where it
// departs from them, while the others fail at its start. A failure that names no place (too few
// rows) comes once every row was read, at the text's end; of two alike, the first.
class FurthestFailure {
public:
    void add(const MatrixException &failure, std::size_t textSize)
    {
        const std::size_t reached = failure.span() ? failure.span()->offset : textSize;
        if (!m_failure || reached > m_reached) {
            m_failure = std::current_exception();
            m_reached = reached;
        }
    }
    [[noreturn]] void rethrow() const { std::rethrow_exception(m_failure); }

private:
    std::exception_ptr m_failure;
    std::size_t m_reached = 0;
};

// The text read as a v by v matrix, whole or as its lower triangle; the failures go to `failures`.
std::optional<MatrixText> readsAs(std::string_view text, std::int64_t v, std::string_view source,
                                  FurthestFailure &failures)
{
    for (const bool triangle : {false, true}) {
        try {
            return readMatrixText(text, v, v, source, {.spans = true, .lowerTriangle = triangle, .correlations = true});
        } catch (const MatrixException &failure) {
            failures.add(failure, text.size());
        }
    }
    return std::nullopt;
}

} // namespace

double printedRounding(std::string_view number)
{
    std::size_t end = number.find_first_of("eE");
    int exponent = 0;
    if (end != std::string_view::npos) {
        const DecimalNumber read = readDecimalNumber(number.substr(end + 1 + (number.substr(end + 1, 1) == "+")));
        if (read.status == DecimalNumber::Status::Read)
            exponent = int(read.value);
    } else {
        end = number.size();
    }
    const std::string_view mantissa = number.substr(0, end);
    const std::size_t point = mantissa.find_first_of(".,");
    const int decimals = point == std::string_view::npos ? 0 : int(mantissa.size() - point - 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

std::string CorrelationMatrix::variableName(std::int64_t variable) const
{
    const auto at = std::size_t(variable);
    if (at < labels.size() && !labels[at].empty())
        return labels[at];
    return "V" + std::to_string(variable + 1);
}

std::variant<Mistake, CorrelationMatrix> ReadCorrelationMatrix(std::string_view text,
                                                               std::optional<std::int64_t> variables,
                                                               std::string_view source)
{
    MatrixText read;
    FurthestFailure failures;
    if (variables) {
        if (auto found = readsAs(text, *variables, source, failures)) {
            read = std::move(*found);
        } else {
            // A matrix of another size is said as such; otherwise the reading's own failure.
            FurthestFailure others;
            for (const std::int64_t size : likelySizes(text))
                if (size != *variables && readsAs(text, size, {}, others))
                    throw RowColumnMismatch("The correlation matrix has " + std::to_string(size) + " variables, not "
                                                + std::to_string(*variables) + ".",
                                            std::string(source), std::nullopt);
            failures.rethrow();
        }
    } else {
        const std::vector<std::int64_t> sizes = likelySizes(text);
        if (sizes.empty())
            throw RowColumnMismatch("The text holds no correlation matrix of " + std::to_string(kVariableRange.least)
                                        + " to " + std::to_string(kVariableRange.most) + " variables.",
                                    std::string(source), std::nullopt);
        std::optional<MatrixText> found;
        for (const std::int64_t size : sizes)
            if ((found = readsAs(text, size, source, failures)))
                break;
        if (!found)
            failures.rethrow();
        read = std::move(*found);
    }

    const auto v = std::int64_t(std::lround(std::sqrt(double(read.values.size()))));
    CorrelationMatrix matrix;
    matrix.values = Eigen::Map<const Eigen::MatrixXd>(read.values.data(), v, v).transpose();
    matrix.labels = std::move(read.labels);
    matrix.spans = std::move(read.spans);
    const auto cell = [&](std::int64_t i, std::int64_t j) { return std::size_t(i * v + j); };
    matrix.rounding = printedRoundings(text, matrix.spans, v);
    const auto name = [&](std::int64_t i, std::int64_t j) {
        return "row " + std::to_string(i + 1) + ", column " + std::to_string(j + 1) + " (" + matrix.variableName(i)
            + (i == j ? "" : " and " + matrix.variableName(j)) + ")";
    };
    for (std::int64_t i = 0; i < v; ++i) {
        const double diagonal = matrix.values(i, i);
        if (!(std::abs(diagonal - 1) <= matrix.rounding[cell(i, i)] + kBinarySlack))
            return notCorrelations("The correlation matrix's " + name(i, i) + " is " + formatMatrixValue(diagonal)
                                       + ": a variable correlates 1 with itself.",
                                   source, matrix.spans[cell(i, i)]);
        for (std::int64_t j = 0; j < i; ++j) {
            const double r = matrix.values(i, j);
            if (std::abs(r) > 1)
                return notCorrelations("The correlation matrix's " + name(i, j) + " is " + formatMatrixValue(r)
                                           + ": a correlation lies between -1 and 1.",
                                       source, matrix.spans[cell(i, j)]);
            const double mirror = matrix.values(j, i);
            const double printing = matrix.rounding[cell(i, j)] + matrix.rounding[cell(j, i)];
            if (std::abs(r - mirror) > printing + kBinarySlack)
                return notCorrelations("The correlation matrix is not symmetric: its " + name(i, j) + " is "
                                           + formatMatrixValue(r) + ", its " + name(j, i) + " "
                                           + formatMatrixValue(mirror)
                                           + (printing > 0 ? " (as printed, they may differ by "
                                                                 + formatMatrixValue(printing) + ")"
                                                           : " (both printed exactly)")
                                           + "." + (zerosAboveDiagonal(matrix.values) ? kZerosAboveDiagonal : ""),
                                       source, matrix.spans[cell(i, j)]);
        }
    }
    // The mean of a cell and its mirror, so that neither half decides alone; 1 on the diagonal.
    matrix.values = (matrix.values + matrix.values.transpose()) / 2;
    matrix.values.diagonal().setOnes();

    const double smallest = decreasingEigen(matrix.values).values(v - 1);
    if (!(smallest > kSmallestEigenvalue)) {
        const std::string said = "The correlation matrix is not positive definite: ";
        // Two variables that correlate 1 are one variable given twice; no printing can help that.
        for (std::int64_t i = 0; i < v; ++i)
            for (std::int64_t j = 0; j < i; ++j)
                if (std::abs(matrix.values(i, j)) >= 1 - matrix.rounding[cell(i, j)] - kBinarySlack)
                    return notCorrelations(said + matrix.variableName(i) + " and " + matrix.variableName(j)
                                               + " correlate " + formatMatrixValue(matrix.values(i, j))
                                               + " (its " + name(i, j)
                                               + "), so that one is the other: leave one of them out.",
                                           source, matrix.spans[cell(i, j)]);
        // Rounding moves no eigenvalue further than the norm of the largest change it allows.
        double reach = 0;
        for (std::size_t at = 0; at < matrix.rounding.size(); ++at)
            reach += at / std::size_t(v) == at % std::size_t(v) ? 0 : matrix.rounding[at] * matrix.rounding[at];
        reach = std::sqrt(reach);
        const std::string eigenvalue = "its smallest eigenvalue is " + formatMatrixValue(smallest);
        if (smallest < -reach)
            return notCorrelations(said + eigenvalue + ", further below 0 than the rounding of its cells can take it ("
                                       + formatMatrixValue(reach) + " at most): look for a typing error.",
                                   source, std::nullopt);
        return notCorrelations(said + eigenvalue
                                   + ". A matrix printed with few decimals can lose its positive definiteness in "
                                     "the rounding: print it with more decimals, or look for a typing error.",
                               source, std::nullopt);
    }
    const Eigen::VectorXd inverseDiagonal = matrix.values.inverse().diagonal();
    for (std::int64_t i = 0; i < v; ++i)
        if (1 - 1 / inverseDiagonal(i) >= 1 - 1e-9)
            matrix.notes.push_back("The squared multiple correlation of " + matrix.variableName(i)
                                   + " is 1 within rounding: the other variables predict it exactly.");
    return matrix;
}
