#include "calc/report.h"

#include "calc/diagrams.h"
#include "calc/number_format.h"
#include "calc/schmid_leiman_table.h"

#include <vector>

namespace {

constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 2em; color: #111; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; border-bottom: 1px solid #ccc; }
pre { background: #f6f6f6; padding: .5em; overflow-x: auto; }
table { border-collapse: collapse; margin: .5em 0; }
td, th { border: 1px solid #ccc; padding: .2em .5em; text-align: right; font-variant-numeric: tabular-nums; }
td:first-child, th:first-child { text-align: left; }
.inputs { display: flex; gap: 2em; flex-wrap: wrap; }
.note { color: #6a3d00; }
)";

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + separator.size();
    }
}

// The Schmid-Leiman table as HTML: each run of rows between empty lines becomes a table, its
// first row the header (the coefficients have none), and notes become paragraphs.
std::string htmlTables(const SchmidLeimanSolution &solution)
{
    std::string html;
    bool open = false;
    bool first = true;
    for (const std::string &line : split(FormatSchmidLeiman(solution, TableFormat::TabSeparated), "\r\n")) {
        if (line.empty()) {
            if (open)
                html += "</table>\n";
            open = false;
            first = true;
            continue;
        }
        if (line.rfind("Note: ", 0) == 0) {
            html += "<p class=\"note\">" + escapedMarkup(line) + "</p>\n";
            continue;
        }
        const std::vector<std::string> cells = split(line, "\t");
        // A run of name-value rows (ECV, omega ...) has no header row.
        const bool header = first && cells.size() > 2;
        if (!open)
            html += "<table>\n";
        open = true;
        first = false;
        html += "<tr>";
        for (const std::string &cell : cells)
            html += (header ? "<th>" : "<td>") + escapedMarkup(cell) + (header ? "</th>" : "</td>");
        html += "</tr>\n";
    }
    if (open)
        html += "</table>\n";
    return html;
}

} // namespace

std::string FormatReport(const ReportInput &input)
{
    const SchmidLeimanSolution &solution = input.solution;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>Varnex: hierarchical solution</title>\n<style>";
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<h1>Varnex: hierarchical solution</h1>\n";
    html += "<p>" + std::to_string(solution.variables) + " variables, " + std::to_string(solution.factors)
        + " first-order factors, one second-order factor.</p>\n";

    html += "<h2>Input</h2>\n<div class=\"inputs\">\n";
    for (const auto &[name, text] : {std::pair{input.patternName, input.patternText},
                                     std::pair{input.loadingsName, input.loadingsText}})
        html += "<div><h3>" + escapedMarkup(name) + "</h3>\n<pre>" + escapedMarkup(text) + "</pre></div>\n";
    html += "</div>\n";

    html += "<h2>Influence of the second-order factor</h2>\n<table>\n<tr><th>Variable</th><th>Influence</th></tr>\n";
    for (std::size_t i = 0; i < solution.general.size(); ++i)
        html += "<tr><td>" + escapedMarkup(solution.variableNames[i]) + "</td><td>"
            + formatMatrixValue(solution.general[i]) + "</td></tr>\n";
    html += "</table>\n";

    html += "<h2>Schmid-Leiman solution</h2>\n" + htmlTables(solution);

    html += "<h2>Path diagram</h2>\n" + PathDiagramSvg(input.matrices, solution);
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
