#include "cli/usage.h"

#include "calc/analysis/audit.h"
#include "calc/solve/calculation.h"
#include "calc/text/number_format.h"

#include <string_view>

namespace {

constexpr std::size_t kWidth = 92;  // of a line
constexpr std::size_t kIndent = 20; // of an option's text

// An option and what it does, the text wrapped under itself: "  --gamma G         oblimin's ...".
std::string entry(std::string_view head, std::string_view text)
{
    std::string out(head);
    std::size_t column = out.size();
    if (column + 1 > kIndent) {
        out += '\n';
        column = 0;
    }
    out += std::string(kIndent - column, ' ');
    column = kIndent;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (column > kIndent && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(kIndent, ' ');
            column = kIndent;
        } else if (column > kIndent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        at = end + 1;
    }
    return out + '\n';
}

// "a (x, the default), b (y) or c (z)": each row's name and, where it has one, its meaning.
template <typename Row>
std::string choices(const std::vector<Row> &rows, std::string_view (*meaning)(const Row &))
{
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string_view means = meaning ? meaning(rows[i]) : std::string_view();
        const std::string said = std::string(means) + (i == 0 ? std::string(means.empty() ? "" : ", ") + "the default" : "");
        text += std::string(i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ") + std::string(rows[i].name)
            + (said.empty() ? "" : " (" + said + ")");
    }
    return text;
}

template <typename Row>
std::string_view meaningOf(const Row &row)
{
    return row.meaning;
}

// "minres|ml", for a synopsis.
std::string alternatives(const std::vector<EstimationRow> &rows)
{
    std::string text;
    for (const EstimationRow &row : rows)
        text += (text.empty() ? "" : "|") + std::string(row.name);
    return text;
}

std::string numberSetting(std::string_view head, RotationSetting setting)
{
    const SettingRow &row = rowOf(setting);
    return entry(head, std::string(row.meaning) + " (" + formatMatrixValue(RotationSettings{}.*row.number) + " by default)");
}

// The conventions an audit runs, grouped by extraction and by rotation.
std::string auditedConventions()
{
    const std::string extractions = listed(AuditedExtractions(), " and ");
    std::string rotations;
    for (const RotationRow &row : rotationRows()) {
        if (row.audited.empty())
            continue;
        std::string settings;
        for (const RotationSettings &audited : row.audited)
            settings += (settings.empty() ? "" : "; ") + rotationSettingsText(audited);
        rotations += (rotations.empty() ? "" : ", ") + std::string(row.name) + " (" + settings + ")";
    }
    return extractions + ", each with " + rotations;
}

std::string withoutStop(std::string sentence)
{
    if (!sentence.empty() && sentence.back() == '.')
        sentence.pop_back();
    return sentence;
}

std::string build()
{
    const std::string method = alternatives(estimationRows());
    std::string text =
        "Usage: varnex-calc --variables V --factors F --pattern FILE --loadings FILE\n"
        "                   [--second-order K | [--schmid-leiman [--csv]] [--report FILE]]\n"
        "       varnex-calc --variables V --factors F --pattern FILE --factor-correlations FILE\n"
        "                   [--method " + method + "] [--schmid-leiman [--csv]] [--report FILE]\n"
        "       varnex-calc --correlations FILE --factors F [--observations N] [--variables V]\n"
        "                   [analysis options] [--pattern-out FILE] [--phi-out FILE]\n"
        "                   [--method " + method + "] [--schmid-leiman [--csv]] [--report FILE]\n"
        "       varnex-calc --correlations FILE --suggest-factors [--observations N] [--seed X]\n"
        "                   [--report FILE]\n"
        "       varnex-calc --correlations FILE --factors F --audit FILE [--audit-phi FILE]\n"
        "                   [--observations N] [--perturb M] [--starts S] [--seed X]\n"
        "                   [--method " + method + "]\n"
        "\n"
        "Prints the influence of the second-order factor on each observed variable: the product of\n"
        "the first-order pattern matrix (V rows of F numbers, in FILE) and the second-order loadings\n"
        "(F lines of one number). FILE may be - for standard input (for one of the two only).\n"
        "V ranges from 4 to 99, F from 2 to 10, both whole numbers in digits. Numbers are separated\n"
        "by spaces or tabs, one matrix row per line; a matrix text may hold at most 16 MiB. Copied\n"
        "tables are read as a person sees them, or refused: cells by their columns (tabs, or where\n"
        "the numbers stand in a printout aligned with spaces), an empty cell refused (printouts hide\n"
        "loadings below a cutoff so), the header naming the columns (h2, u2, com and the like are set\n"
        "aside, said on standard error), labels in the first cell or the words before the numbers,\n"
        "titles, prompts and summary lines (SS loadings, Eigenvalue) skipped, model summaries (=~,\n"
        "Std.Err) refused. F loadings given as one row are read as the column. Messages name the file\n"
        "and the line.\n"
        "\n"
        "  --factor-correlations FILE\n"
        "                    in place of --loadings: the first-order factors' correlations, F by F\n"
        "                    (whole or the lower triangle, 1 on the diagonal), from which the\n"
        "                    loadings of one second-order factor are estimated (3 factors exactly,\n"
        "                    2 by taking both loadings equal); the estimate and its fit are said on\n"
        "                    standard error, in the Schmid-Leiman notes and in the report\n";
    text += entry("  --method M", "with --factor-correlations: " + choices(estimationRows(), &meaningOf<EstimationRow>));
    text +=
        "  --second-order K  read the loadings as F lines of K numbers (K from 1 to F, 1 by default)\n"
        "                    and print the V by K product, values separated by tabs\n"
        "  --schmid-leiman   print the Schmid-Leiman solution instead (one second-order factor):\n"
        "                    per variable (named by its row's label, if any) g, the residualized\n"
        "                    loadings F1* to FF*, h2, u2, p2 and its first-order factor; then ECV,\n"
        "                    omega hierarchical, omega total and H; then per factor (g, F1 ... FF)\n"
        "                    its items, omega, omega hierarchical, H and factor determinacy (FD);\n"
        "                    then PUC; separated by tabs\n"
        "  --csv             with --schmid-leiman: separate the values by commas (CSV)\n"
        "  --report FILE     also write the whole hierarchical solution, with the inputs, a path\n"
        "                    diagram and the variance of each variable, to FILE as one\n"
        "                    self-contained HTML page (a file is written whole or not at all,\n"
        "                    keeping its owner and permissions; never one of the input files);\n"
        "                    FILE - writes the report alone to standard output\n"
        "\n"
        "From a correlation matrix (the analysis a paper's matrix allows):\n"
        "  --correlations FILE\n"
        "                    in place of --pattern and --loadings: the variables' correlations,\n"
        "                    whole or the lower triangle, with the labels a printout has; V (4 to\n"
        "                    99) is the matrix's own, and --variables, if given, must agree. F\n"
        "                    factors are extracted and rotated to a tight optimum; where they\n"
        "                    correlate, the loadings of one second-order factor are estimated from\n"
        "                    their correlations (--method) and everything goes on as with --pattern\n"
        "                    and --factor-correlations. After an orthogonal rotation or none, the\n"
        "                    rotated pattern is printed instead, and standard error says why\n"
        "  --observations N  the number of observations: the chi-square of maximum likelihood and\n"
        "                    parallel analysis need it\n";
    text += entry("  --extraction M", choices(extractionRows(), &meaningOf<ExtractionRow>));
    text += entry("  --rotation M", choices(rotationRows(), static_cast<std::string_view (*)(const RotationRow &)>(nullptr)));
    text += numberSetting("  --gamma G", RotationSetting::Gamma);
    text += numberSetting("  --geomin-epsilon E", RotationSetting::Epsilon);
    text += numberSetting("  --promax-power P", RotationSetting::PromaxPower);
    text += entry("  --promax-target T", choices(promaxTargetRows(), &meaningOf<PromaxTargetRow>));
    text +=
        "  --no-kaiser       rotate without Kaiser's normalisation of the rows\n"
        "  --starts S        random starts of the rotation besides the identity (100 by default);\n"
        "                    how many converged, the distinct minima and the best's share are said\n"
        "                    (at most 100000, and no more than a run of about 5 minutes allows for\n"
        "                    the matrix's size, as --perturb; the message says how many)\n"
        "  --seed X          the random starts' and the simulations' seed (0 to 2^64 - 1, 1 by\n"
        "                    default)\n"
        "  --pattern-out FILE\n"
        "                    write the rotated pattern (V lines of F numbers, every digit)\n"
        "  --phi-out FILE    write the factors' correlations (F lines of F numbers; the identity\n"
        "                    after an orthogonal rotation or none)\n"
        "                    (the files of --report, --pattern-out and --phi-out are written all or\n"
        "                    none, each to a place of its own; one may be -, standard output, which\n"
        "                    then holds it alone)\n"
        "\n"
        "Which analysis reproduces a published table:\n";
    text += entry("  --audit FILE",
                  "the paper's pattern (V rows of F numbers, as printed): every convention is run on the "
                  "correlations (" + auditedConventions() + "; " + withoutStop(principalAxesStopText())
                      + "), each distinct minimum its search finds matched to the printed columns (order and "
                        "sign), and all ranked, those with the fewest cells beyond rounding first, then by the "
                        "largest difference from a printed cell; printed as a table (extraction, rotation, "
                        "settings, minimum, max_difference, rms_difference, cells_beyond_rounding: the cells "
                        "that differ by more than half a unit of their last printed digit), best first, then a "
                        "verdict line naming the convention that reproduces the table within its rounding, or "
                        "the closest and its differing cells");
    text += entry("  --audit-phi FILE", "the paper's factor correlations, F by F, compared too (each search of an "
                                        "audit makes " + std::to_string(kAuditStarts)
                                            + " random starts unless --starts says otherwise)");
    text +=
        "  --perturb M       then redraw the correlation matrix M times (200 by default, 0 for\n"
        "                    none) within its printed rounding, redo the best convention, and print\n"
        "                    the 2.5% and 97.5% points of omega hierarchical, omega total, ECV and\n"
        "                    each loading beside its value (widened to the value where it lies\n"
        "                    beyond them), after an empty line; --report FILE writes all of it as\n"
        "                    HTML, the cells not reproduced highlighted\n"
        "  --suggest-factors print the eigenvalues, parallel analysis (with N) and Velicer's MAP\n"
        "                    as a table, what each rule suggests on standard error, and with\n"
        "                    --report a scree plot\n"
        "\n"
        "  --help            show this text\n"
        "  --version         show the version\n"
        "\n"
        "Exit status:\n"
        "  0   the result was printed\n"
        "  1   the calculation stopped with one of its messages: a count out of its range (the\n"
        "      variables, factors, observations, starts or redrawings), no data, factor\n"
        "      correlations that no one second-order factor fits (given, or of an oblique\n"
        "      rotation), or, for the Schmid-Leiman solution or the report only, a second-order\n"
        "      loading outside -1 to 1 (the product itself is defined for any loading) or factors\n"
        "      that do not correlate (an orthogonal rotation or none)\n"
        "  2   a matrix text is not a matrix of the expected shape (correlations that are none),\n"
        "      or is larger than 16 MiB\n"
        "  64  bad usage: an unknown or missing option, a count that is not a whole number in\n"
        "      digits, a setting out of its range, or a report or standard output that would write\n"
        "      over an input file\n"
        "  66  a file or standard input could not be read\n"
        "  74  the output, the report or a written matrix could not be written (a full disk, a\n"
        "      closed standard output or one whose reader stopped early, a missing folder)\n";
    return text;
}

} // namespace

const std::string &usageText()
{
    static const std::string text = build();
    return text;
}
