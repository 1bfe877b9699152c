// Matrix construction from arbitrary text and counts, and the whole calculation on it: every
// input either gives a result or a MatrixException, never a crash or undefined behaviour; a text
// that is accepted gives exactly the expected count of numbers, one label (or none) per row; a
// failure's stretch lies within the text; and the Schmid-Leiman table never shows a value that
// is not a number.

#include "calc/render/diagrams.h"
#include "calc/solve/influence.h"
#include "calc/text/matrix.h"
#include "calc/text/matrix_errors.h"
#include "calc/text/matrix_text.h"
#include "calc/render/report.h"
#include "calc/solve/schmid_leiman.h"
#include "calc/render/schmid_leiman_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Counts from -8 to 119 and -8 to 23 reach both sides of every limit.
    const std::int64_t rows = static_cast<std::int64_t>(data[0] & 0x7F) - 8;
    const std::int64_t columns = static_cast<std::int64_t>(data[1] & 0x1F) - 8;
    const std::string_view text(reinterpret_cast<const char *>(data + 2), size - 2);

    try {
        const MatrixText read = readMatrixText(text, rows, columns);
        if (std::int64_t(read.values.size()) != rows * columns || std::int64_t(read.labels.size()) != rows)
            __builtin_trap();
    } catch (const MatrixException &failure) {
        const auto span = failure.span();
        if (span && (span->offset > text.size() || span->length > text.size() - span->offset))
            __builtin_trap();
    }

    try {
        const Matrix m(rows, columns, text);
        if (m.rows() != rows || m.columns() != columns)
            __builtin_trap();
        const std::string printed = m.Str();
        const Matrix reread(rows, columns, printed);
        (void)(reread * Matrix(columns, 1, ""));
    } catch (const MatrixException &) {
    }

    try {
        const std::size_t split = text.find('|');
        const std::string_view pattern = text.substr(0, split);
        const std::string_view loadings = split == std::string_view::npos ? "" : text.substr(split + 1);
        const auto prepared = PrepareInfluence(std::to_string(rows), std::to_string(columns), pattern, loadings);
        if (const auto *matrices = std::get_if<InfluenceMatrices>(&prepared)) {
            (void)FormatInfluence(*matrices);
            const auto solution = SchmidLeiman(*matrices);
            if (const auto *solved = std::get_if<SchmidLeimanSolution>(&solution)) {
                // The report holds no markup of the text it shows.
                const std::string report = FormatReport({"pattern", pattern, "loadings", loadings, *matrices, *solved});
                if (report.find("<script") != std::string::npos)
                    __builtin_trap();
                // The table and the pictures show only finite numbers. The variables' names are
                // the text's labels, which may spell anything, so they and the notes that name
                // them are set aside first.
                SchmidLeimanSolution table = *solved;
                for (std::size_t i = 0; i < table.variableNames.size(); ++i)
                    table.variableNames[i] = "V" + std::to_string(i + 1);
                table.notes.clear();
                const std::string shown = FormatSchmidLeiman(table, TableFormat::CommaSeparated)
                    + PathDiagramSvg(*matrices, table) + VarianceBarsSvg(table);
                if (shown.find("nan") != std::string::npos || shown.find("inf") != std::string::npos)
                    __builtin_trap();
            }
        }
    } catch (const MatrixException &) {
    }
    return 0;
}
