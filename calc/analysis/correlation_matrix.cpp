#include "calc/analysis/correlation_matrix.h"

#include "calc/analysis/linear_algebra.h"
#include "calc/text/count.h"
#include "calc/text/decimal_number.h"
#include "calc/text/matrix_text.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>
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
// (with or without a row of labels and a column of numbers), most likely first.
std::vector<std::int64_t> likelySizes(std::string_view text)
{
    std::vector<std::int64_t> sizes;
    for (const bool commas : {false, true}) {
        const double numbers = double(numbersIn(text, commas));
        const auto whole = std::int64_t(std::lround(std::sqrt(numbers)));
        const auto triangle = std::int64_t(std::lround((std::sqrt(8 * numbers + 1) - 1) / 2));
        for (const std::int64_t guess : {whole, triangle})
            for (const std::int64_t delta : {0, -1, 1, -2, 2, -3})
                sizes.push_back(guess + delta);
    }
    std::vector<std::int64_t> unique;
    std::set<std::int64_t> seen;
    for (const std::int64_t size : sizes)
        if (kVariableRange.holds(size) && seen.insert(size).second)
            unique.push_back(size);
    return unique;
}

// The text read as a v by v matrix, whole or as its lower triangle; throws the whole reading's
// failure unless the text is meant as a triangle (it begins with a row of one number).
MatrixText readSquare(std::string_view text, std::int64_t v, std::string_view source)
{
    try {
        return readMatrixText(text, v, v, source, {true, false});
    } catch (const MatrixException &whole) {
        try {
            return readMatrixText(text, v, v, source, {true, true});
        } catch (const MatrixException &) {
            throw whole;
        }
    }
}

std::optional<MatrixText> readsAs(std::string_view text, std::int64_t v)
{
    try {
        return readSquare(text, v, {});
    } catch (const MatrixException &) {
        return std::nullopt;
    }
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
    if (variables) {
        try {
            read = readSquare(text, *variables, source);
        } catch (const MatrixException &) {
            // A matrix of another size is said as such; otherwise the reading's own failure.
            for (const std::int64_t size : likelySizes(text))
                if (size != *variables && readsAs(text, size))
                    throw RowColumnMismatch("The correlation matrix has " + std::to_string(size) + " variables, not "
                                                + std::to_string(*variables) + ".",
                                            std::string(source), std::nullopt);
            throw;
        }
    } else {
        const std::vector<std::int64_t> sizes = likelySizes(text);
        if (sizes.empty())
            throw RowColumnMismatch("The text holds no correlation matrix of " + std::to_string(kVariableRange.least)
                                        + " to " + std::to_string(kVariableRange.most) + " variables.",
                                    std::string(source), std::nullopt);
        std::optional<MatrixText> found;
        for (const std::int64_t size : sizes)
            if ((found = readsAs(text, size)))
                break;
        // None fits: the most likely size's failure says where the text departs from it.
        read = found ? std::move(*found) : readSquare(text, sizes.front(), source);
    }

    const auto v = std::int64_t(std::lround(std::sqrt(double(read.values.size()))));
    CorrelationMatrix matrix;
    matrix.values = Eigen::Map<const Eigen::MatrixXd>(read.values.data(), v, v).transpose();
    matrix.labels = std::move(read.labels);
    matrix.spans = std::move(read.spans);
    matrix.rounding.resize(matrix.spans.size());
    for (std::size_t cell = 0; cell < matrix.spans.size(); ++cell)
        matrix.rounding[cell] = printedRounding(text.substr(matrix.spans[cell].offset, matrix.spans[cell].length));

    const auto cell = [&](std::int64_t i, std::int64_t j) { return std::size_t(i * v + j); };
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
            const double printing = std::max(matrix.rounding[cell(i, j)], matrix.rounding[cell(j, i)]);
            if (std::abs(r - mirror) > 2 * printing + kBinarySlack)
                return notCorrelations("The correlation matrix is not symmetric: its " + name(i, j) + " is "
                                           + formatMatrixValue(r) + ", its " + name(j, i) + " "
                                           + formatMatrixValue(mirror) + " (as printed, they may differ by "
                                           + formatMatrixValue(2 * printing) + ").",
                                       source, matrix.spans[cell(i, j)]);
        }
    }
    // The mean of a cell and its mirror, so that neither half decides alone; 1 on the diagonal.
    matrix.values = (matrix.values + matrix.values.transpose()) / 2;
    matrix.values.diagonal().setOnes();

    const double smallest = decreasingEigen(matrix.values).values(v - 1);
    if (!(smallest > kSmallestEigenvalue))
        return notCorrelations("The correlation matrix is not positive definite: its smallest eigenvalue is "
                                   + formatMatrixValue(smallest)
                                   + ". A matrix printed with few decimals can lose its positive definiteness in "
                                     "the rounding: print it with more decimals, or look for a typing error.",
                               source, std::nullopt);
    const Eigen::VectorXd inverseDiagonal = matrix.values.inverse().diagonal();
    for (std::int64_t i = 0; i < v; ++i)
        if (1 - 1 / inverseDiagonal(i) >= 1 - 1e-9)
            matrix.notes.push_back("The squared multiple correlation of " + matrix.variableName(i)
                                   + " is 1 within rounding: the other variables predict it exactly.");
    return matrix;
}
