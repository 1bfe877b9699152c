#include "calc/render/report.h"

#include "calc/render/diagrams.h"
#include "calc/solve/analysis_tables.h"
#include "calc/solve/solution_tables.h"
#include "calc/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 2em; color: #111; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; border-bottom: 1px solid #ccc; }
pre { background: #f6f6f6; padding: .5em; overflow-x: auto; }
table { border-collapse: collapse; margin: .5em 0; }
td, th { border: 1px solid #ccc; padding: .2em .5em; text-align: right; font-variant-numeric: tabular-nums; }
td:first-child, th:first-child { text-align: left; }
table.ranking td:nth-child(-n+3) { text-align: left; }
.inputs { display: flex; gap: 2em; flex-wrap: wrap; }
.note { color: #6a3d00; }
caption { text-align: left; font-weight: bold; padding: .3em 0; }
.legend dt { font-weight: bold; float: left; clear: left; width: 11em; }
.legend dd { margin-left: 12em; }
tr.reproduces td { background: #e7f4e4; }
td.differs { background: #fbd9d3; font-weight: bold; }
@media print {
  @page { size: A4 portrait; margin: 15mm; }
  body { margin: 0; font-size: 9pt; }
  table { font-size: 8pt; page-break-inside: auto; }
  tr { page-break-inside: avoid; }
  td, th { padding: .1em .3em; }
  pre { white-space: pre-wrap; font-size: 7pt; }
  svg { max-width: 100%; height: auto; }
  h2, h3, caption { break-after: avoid; }
  svg, .legend { break-inside: avoid; }
}
)";

// A cell as a person reads it, with every digit of a number in its title.
std::string htmlCell(const SolutionCell &cell)
{
    switch (cell.kind) {
    case SolutionCell::Kind::Number:
        return "<td title=\"" + cell.exact() + "\">" + cell.shown() + "</td>";
    case SolutionCell::Kind::Undefined:
        return "<td class=\"undefined\" title=\"not defined: see the notes\"></td>";
    default:
        return "<td>" + escapedMarkup(cell.shown()) + "</td>";
    }
}

std::string htmlTable(const SolutionTable &table, const std::string &caption)
{
    std::string html = "<table>\n<caption>" + escapedMarkup(caption) + "</caption>\n<tr>";
    for (const SolutionColumn &column : table.columns)
        html += "<th title=\"" + escapedMarkup(column.meaning) + "\">" + escapedMarkup(column.name) + "</th>";
    html += "</tr>\n";
    for (const auto &row : table.rows) {
        html += "<tr>";
        for (const SolutionCell &cell : row)
            html += htmlCell(cell);
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// Coefficients, one per row: the name (what it measures in its title) and the value.
std::string htmlCoefficients(const std::vector<SolutionCoefficient> &coefficients, const std::string &caption)
{
    std::string html = "<table class=\"coefficients\">\n<caption>" + escapedMarkup(caption) + "</caption>\n";
    for (const SolutionCoefficient &coefficient : coefficients)
        html += "<tr><th title=\"" + escapedMarkup(coefficient.name.meaning) + "\">"
            + escapedMarkup(coefficient.name.name) + "</th>" + htmlCell(coefficient.value) + "</tr>\n";
    return html + "</table>\n";
}

std::string htmlNotes(const std::vector<std::string> &notes)
{
    std::string html;
    for (const std::string &note : notes)
        html += "<p class=\"note\">Note: " + escapedMarkup(note) + "</p>\n";
    return html;
}

std::string documentStart(const std::string &title)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escapedMarkup(title)
        + "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>" + escapedMarkup(title) + "</h1>\n";
}

std::string inputText(std::string_view name, std::string_view text)
{
    return "<div><h3>" + escapedMarkup(name) + "</h3>\n<pre>" + escapedMarkup(text) + "</pre></div>\n";
}

// The analysis that gave the pattern and Phi: how it was done, how it ended, its fit, and the
// pattern with the communalities, the structure and the factors' correlations.
std::string htmlAnalysis(const AnalysisTables &tables)
{
    std::string html = "<h2>Factor analysis of the correlation matrix</h2>\n<p>" + escapedMarkup(tables.sentence())
        + ".</p>\n";
    html += htmlNotes(tables.notes);
    html += htmlCoefficients(tables.fit, "Fit");
    if (!tables.search.empty())
        html += htmlCoefficients(tables.search, "The rotation's search");
    html += htmlTable(tables.pattern, "Pattern");
    html += htmlTable(tables.structure, "Structure");
    html += htmlTable(tables.phi, "Factor correlations");
    return html;
}

// What each column and coefficient measures, one line each.
std::string legend(const SolutionTables &tables)
{
    std::string html = "<dl class=\"legend\">\n";
    const auto entry = [&html](const SolutionColumn &column) {
        html += "<dt>" + escapedMarkup(column.name) + "</dt><dd>" + escapedMarkup(column.meaning) + "</dd>\n";
    };
    for (const SolutionColumn &column : tables.variables.columns)
        if (column.inLegend)
            entry(column);
    for (const SolutionCoefficient &coefficient : tables.coefficients)
        entry(coefficient.name);
    for (const SolutionColumn &column : tables.factors.columns)
        if (column.inLegend)
            entry(column);
    return html + "</dl>\n";
}

// The Schmid-Leiman solution: the variables, the coefficients of the whole solution in a block of
// their own, the factors, the notes and what each column measures.
std::string htmlSolution(const SolutionTables &tables)
{
    std::string html = htmlTable(tables.variables, "By variable");
    html += htmlCoefficients(tables.coefficients, "Coefficients of the whole solution");
    html += htmlTable(tables.factors, "By factor");
    html += htmlNotes(tables.notes);
    return html + legend(tables);
}

} // namespace

std::string FormatReport(const ReportInput &input)
{
    const SchmidLeimanSolution &solution = input.solution;
    std::string html = documentStart("Varnex: hierarchical solution");
    html += "<p>" + std::to_string(solution.variables) + " variables, " + std::to_string(solution.factors)
        + " first-order factors, one second-order factor.</p>\n";

    html += "<h2>Input</h2>\n<div class=\"inputs\">\n" + inputText(input.patternName, input.patternText);
    if (!input.loadingsName.empty())
        html += inputText(input.loadingsName, input.loadingsText);
    html += "</div>\n";
    if (input.analysis)
        html += htmlAnalysis(*input.analysis);

    html += "<h2>Influence of the second-order factor</h2>\n<table>\n<tr><th>Variable</th><th>Influence</th></tr>\n";
    for (std::size_t i = 0; i < solution.general.size(); ++i)
        html += "<tr>" + htmlCell(SolutionCell::name(solution.variableNames[i]))
            + htmlCell(SolutionCell::value(solution.general[i])) + "</tr>\n";
    html += "</table>\n";

    html += "<h2>Schmid-Leiman solution</h2>\n" + htmlSolution(input.tables ? *input.tables : TabulateSolution(solution));

    html += "<h2>Path diagram</h2>\n" + PathDiagramSvg(input.matrices, solution) + "<p>"
        + escapedMarkup(pathDiagramThresholdText(kDefaultDiagramThreshold)) + "</p>\n";
    html += "<h2>Variance of each variable</h2>\n" + VarianceBarsSvg(solution);

    html += R"(<h2>Sources</h2>
<ul>
<li>g = P1 &times; P2 and the residualized loadings s<sub>ij</sub> = P1<sub>ij</sub> &radic;(1 &minus; P2<sub>j</sub>&sup2;): Schmid &amp; Leiman (1957).</li>
<li>ECV = &Sigma;g&sup2; / &Sigma;h2: Ten Berge &amp; So&ccaron;an (2004); Rodriguez, Reise &amp; Haviland (2016).</li>
<li>Omega hierarchical (&Sigma;g)&sup2; / D: Zinbarg, Revelle, Yovel &amp; Li (2005); omega total: McDonald (1999). D, and D<sub>j</sub> for a first-order factor's items, is the variance the loadings imply for the unit-weighted sum.</li>
<li>H = S / (1 + S), S = &Sigma; l&sup2; / (1 &minus; l&sup2;): Hancock &amp; Mueller (2001).</li>
<li>Factor determinacy &radic;(&lambda;&prime; &Sigma;<sup>&minus;1</sup> &lambda;), with &Sigma; = g g&prime; + S S&prime; + diag(u2), the correlation matrix the loadings imply.</li>
<li>PUC = 1 &minus; &Sigma;<sub>j</sub> n<sub>j</sub>(n<sub>j</sub> &minus; 1)/2 &divide; v(v &minus; 1)/2.</li>
</ul>
<p>Every coefficient divides by a variance implied by the loadings as entered, not by an observed correlation matrix.</p>
</body>
</html>
)";
    return html;
}

std::string FormatFactorCountReport(std::string_view name, std::string_view text,
                                    const FactorCountSuggestion &suggestion)
{
    const FactorCountTables tables = TabulateFactorCount(suggestion);
    std::string html = documentStart("Varnex: the number of factors");
    html += "<h2>Input</h2>\n<div class=\"inputs\">\n" + inputText(name, text) + "</div>\n";
    html += "<h2>What the rules suggest</h2>\n<ul>\n";
    for (const std::string &sentence : tables.suggestions)
        html += "<li>" + escapedMarkup(sentence) + "</li>\n";
    html += "</ul>\n<h2>Scree plot</h2>\n" + ScreePlotSvg(suggestion);
    html += htmlTable(tables.table, "Eigenvalues, random quantiles and average partials");
    return html + "</body>\n</html>\n";
}

namespace {

// A printed table with the cells that the best convention does not reproduce within their
// rounding highlighted; `phi` picks the differing cells of Phi.
std::string htmlPrinted(const SolutionTable &printed, const AuditCandidate &best, bool phi, const std::string &caption)
{
    std::string html = "<table>\n<caption>" + escapedMarkup(caption) + "</caption>\n<tr>";
    for (const SolutionColumn &column : printed.columns)
        html += "<th>" + escapedMarkup(column.name) + "</th>";
    html += "</tr>\n";
    for (std::size_t i = 0; i < printed.rows.size(); ++i) {
        html += "<tr>" + htmlCell(printed.rows[i].front());
        for (std::size_t j = 1; j < printed.rows[i].size(); ++j) {
            const auto differs = std::find_if(best.beyondRounding.begin(), best.beyondRounding.end(),
                                              [&](const DifferingCell &cell) {
                                                  return cell.phi == phi && cell.row == std::int64_t(i)
                                                      && cell.column + 1 == std::int64_t(j);
                                              });
            const std::string shown = printed.rows[i][j].shown();
            if (differs == best.beyondRounding.end())
                html += "<td>" + shown + "</td>";
            else
                html += "<td class=\"differs\" title=\"reproduced " + formatFixed(differs->reproduced, 4) + "\">"
                    + shown + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

} // namespace

std::string FormatAuditReport(const AuditReportInput &input)
{
    const AuditResult &result = input.result;
    const AuditTables tables = TabulateAudit(result.audit, result.rowNames, result.sensitivity, &result.pattern,
                                             result.phi ? &*result.phi : nullptr);
    std::string html = documentStart("Varnex: which analysis reproduces the published table");
    html += "<h2>Verdict</h2>\n<p>" + escapedMarkup(tables.verdict) + "</p>\n";
    html += htmlNotes(tables.notes);

    // The ranking, each convention that reproduces the table within its rounding marked.
    html += "<h2>The conventions ranked</h2>\n<table class=\"ranking\">\n<caption>Best first: by the printed cells not reproduced "
            "within their rounding, then by the largest difference</caption>\n<tr>";
    for (const SolutionColumn &column : tables.ranking.columns)
        html += "<th title=\"" + escapedMarkup(column.meaning) + "\">" + escapedMarkup(column.name) + "</th>";
    html += "</tr>\n";
    for (std::size_t r = 0; r < tables.ranking.rows.size(); ++r) {
        html += result.audit.candidates[r].reproduces() ? "<tr class=\"reproduces\">" : "<tr>";
        for (const SolutionCell &cell : tables.ranking.rows[r])
            html += htmlCell(cell);
        html += "</tr>\n";
    }
    html += "</table>\n";

    if (!result.audit.candidates.empty()) {
        const AuditCandidate &best = result.audit.candidates.front();
        html += "<h2>The printed table beside the best convention</h2>\n<p>Highlighted: the cells it does not "
                "reproduce within half a unit of their last printed digit (what it gives in each one's title).</p>\n";
        html += htmlPrinted(tables.printedPattern, best, false, "Pattern, as printed");
        if (result.phi)
            html += htmlPrinted(tables.printedPhi, best, true, "Factor correlations, as printed");
    }
    if (!tables.sensitivity.rows.empty())
        html += "<h2>Within the matrix's rounding</h2>\n"
            + htmlTable(tables.sensitivity, "The best convention on the matrix redrawn within its printed rounding");
    html += "<h2>Input</h2>\n<div class=\"inputs\">\n" + inputText(input.patternName, input.patternText);
    if (!input.phiName.empty())
        html += inputText(input.phiName, input.phiText);
    html += inputText(input.correlationsName, input.correlationsText) + "</div>\n";
    return html + "</body>\n</html>\n";
}
