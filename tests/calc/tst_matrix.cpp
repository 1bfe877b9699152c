#include "calc/text/decimal_number.h"
#include "calc/text/matrix.h"
#include "calc/text/matrix_text.h"
#include "calc/text/number_format.h"
#include "fixtures/fixture_files.h"
#include "fixtures/matrix_failure.h"
#include "fixtures/property_cases.h"

#include <QTest>

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

using Values = QList<double>;

namespace {

Values valuesOf(const Matrix &m)
{
    Values values;
    for (std::int64_t r = 0; r < m.rows(); ++r)
        for (std::int64_t c = 0; c < m.columns(); ++c)
            values.append(m.at(r, c));
    return values;
}

// A text copied from a statistics program or a spreadsheet, in tests/fixtures/pastes.
QByteArray paste(const char *name)
{
    return fixtureFile(QStringLiteral("pastes/") + name);
}

} // namespace

class TestMatrix : public QObject {
    Q_OBJECT

private slots:
    void readsWhatResearchersPaste_data();
    void readsWhatResearchersPaste();
    void readsCopiedTables_data();
    void readsCopiedTables();
    void refusesTextItCannotReadExactly_data();
    void refusesTextItCannotReadExactly();
    void refusesWhatAPrintoutHides_data();
    void refusesWhatAPrintoutHides();
    void setsAsideWhatIsNoLoading_data();
    void setsAsideWhatIsNoLoading();
    void emptyTextGivesZeros();
    void refusesBadDimensions_data();
    void refusesBadDimensions();
    void multiplies();
    void refusesProductsItCannotForm();
    void formatsValues_data();
    void formatsValues();
    void formatsThreeDecimals_data();
    void formatsThreeDecimals();
    void formatsExactly_data();
    void formatsExactly();
    void readsAndWritesNumbersAsTheStandardLibraryDoes();
    void readsALowerTriangleWholeOrRefusesIt();
    void printsRowsAndColumns();
};

void TestMatrix::readsWhatResearchersPaste_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Values>("values");

    const Values oneToFour{1, 2, 3, 4};
    QTest::newRow("tabs and CR LF") << 2 << 2 << QByteArray("1\t2\r\n3\t4\r\n") << oneToFour;
    QTest::newRow("runs of spaces") << 2 << 2 << QByteArray("  1    2\n3 \t 4") << oneToFour;
    QTest::newRow("no-break space") << 2 << 2 << QByteArray("1\xC2\xA0" "2\n3\xC2\xA0\xC2\xA0" "4") << oneToFour;
    QTest::newRow("CR only") << 2 << 2 << QByteArray("1 2\r3 4\r") << oneToFour;
    QTest::newRow("mixed line ends") << 3 << 1 << QByteArray("1\r\n.5\n3\r") << Values{1, .5, 3};
    QTest::newRow("blank lines skipped") << 2 << 2 << QByteArray("\r\n \t\n1 2\n\n\xC2\xA0\n3 4\n\n") << oneToFour;
    QTest::newRow("signs") << 3 << 1 << QByteArray("+1\n-1\n\xE2\x88\x92" "1") << Values{1, -1, -1};
    QTest::newRow("no zero before the point") << 1 << 2 << QByteArray(".83 -.5") << Values{0.83, -0.5};
    QTest::newRow("trailing zeros") << 1 << 2 << QByteArray("1.00 0.500") << Values{1, 0.5};
    QTest::newRow("exponent") << 1 << 3 << QByteArray("8.3e-1 1E2 -2e+0") << Values{0.83, 100, -2};
    QTest::newRow("decimal comma") << 1 << 2 << QByteArray("0,83 \xE2\x88\x92,5") << Values{0.83, -0.5};
}

void TestMatrix::readsWhatResearchersPaste()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, text);
    QFETCH(Values, values);

    std::optional<Matrix> m;
    QCOMPARE(matrixFailure([&] { m.emplace(rows, columns, text.toStdString()); }), QString());
    QCOMPARE(m->rows(), rows);
    QCOMPARE(m->columns(), columns);
    QCOMPARE(valuesOf(*m), values);
}

void TestMatrix::readsCopiedTables_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("labels");

    const Values fourByThree{.83, 0, 0, .1, .89, 0, 0, 0, .75, .31, .42, 0};
    QTest::newRow("R, a printed matrix") << 4 << 3 << paste("r_matrix.txt") << fourByThree
                                         << QStringList{"V1", "V2", "V3", "V4"};
    QTest::newRow("SPSS, title, two-line header, labels with spaces, footer")
        << 4 << 3 << paste("spss_table.txt") << fourByThree
        << QStringList{"Item 1", "q12_a", "Item 3 (reversed)", "Item 4"};
    QTest::newRow("spreadsheet range with its labels") << 4 << 3 << paste("spreadsheet.txt") << fourByThree
                                                       << QStringList{"V1", "V2", "V3", "V4"};
    QTest::newRow("R's row names") << 2 << 2 << QByteArray("     [,1] [,2]\n[1,] 1 2\n[2,] 3 4\n") << Values{1, 2, 3, 4}
                                   << QStringList{"[1,]", "[2,]"};
    QTest::newRow("loadings as one row") << 3 << 1 << paste("loadings_row.txt") << Values{.85, .79, 1}
                                         << QStringList{"", "", ""};
    QTest::newRow("loadings as one labelled row, under a header")
        << 3 << 1 << QByteArray("\tF1\tF2\tF3\r\ng\t.85\t.79\t1.00\r\n") << Values{.85, .79, 1}
        << QStringList{"", "", ""};
    QTest::newRow("a column with a header") << 2 << 1 << QByteArray("Loadings\n.85\n.79\n") << Values{.85, .79}
                                            << QStringList{"", ""};
    QTest::newRow("trailing tabs after the row's numbers") << 1 << 2 << QByteArray("1\t2\t\n") << Values{1, 2}
                                                           << QStringList{""};
    QTest::newRow("factors' numbers over rows without labels, the corner hanging left")
        << 1 << 2 << QByteArray("\t1\t2\n.5\t.6\n") << Values{.5, .6} << QStringList{""};
    QTest::newRow("mixed blanks in a tab-separated line") << 1 << 3 << QByteArray("1 2\t3") << Values{1, 2, 3}
                                                          << QStringList{""};

    // Layouts that a person reads at once, each pinned by what is read.
    const Values twoByTwo{.5, .3, .4, .2};
    const QStringList v1v2{"V1", "V2"};
    QTest::newRow("R's numbered rows, the header one blank in")
        << 2 << 2 << QByteArray(" MR1 MR2\n1 .5 .3\n2 .4 .2\n") << twoByTwo << QStringList{"1", "2"};
    QTest::newRow("ten factors in two wrapped blocks, the second numbered from 10")
        << 2 << 10
        << QByteArray("      1    2    3    4    5    6    7    8    9\n"
                      "V1  .11  .12  .13  .14  .15  .16  .17  .18  .19\n"
                      "V2  .21  .22  .23  .24  .25  .26  .27  .28  .29\n"
                      "     10\n"
                      "V1  .10\n"
                      "V2  .20\n")
        << Values{.11, .12, .13, .14, .15, .16, .17, .18, .19, .10, .21, .22, .23, .24, .25, .26, .27, .28, .29, .20}
        << v1v2;
    QTest::newRow("a row of 1.0 and 2.0 under a title is a row, not the factors' numbers")
        << 2 << 2 << QByteArray("Loadings\n1.0 2.0\n.5 .3\n") << Values{1, 2, .5, .3} << QStringList{"", ""};
    QTest::newRow("the header repeated after a page break")
        << 4 << 2 << QByteArray("   MR1 MR2\nV1 .5 .3\nV2 .4 .2\n   MR1 MR2\nV3 .1 .2\nV4 .3 .4\n")
        << Values{.5, .3, .4, .2, .1, .2, .3, .4} << QStringList{"V1", "V2", "V3", "V4"};
    QTest::newRow("a spreadsheet's empty column between named columns")
        << 2 << 2 << QByteArray("\tMR1\t\tMR2\nV1\t.5\t\t.3\nV2\t.4\t\t.2\n") << twoByTwo << v1v2;
    QTest::newRow("write.table's header one cell short")
        << 2 << 2 << QByteArray("\"MR1\" \"MR2\"\n\"V1\" .5 .3\n\"V2\" .4 .2\n") << twoByTwo << v1v2;
    QTest::newRow("write.table's tab-separated header one cell short")
        << 2 << 2 << QByteArray("MR1\tMR2\nV1\t.5\t.3\nV2\t.4\t.2\n") << twoByTwo << v1v2;
    QTest::newRow("tab-separated rows numbered 1, 2 keep their numbers as labels")
        << 2 << 2 << QByteArray("1\t.5\t.3\n2\t.4\t.2\n") << twoByTwo << QStringList{"1", "2"};
    QTest::newRow("the factors' numbers under a Component title")
        << 2 << 2 << QByteArray("Component\n1 2\n.5 .3\n.4 .2\n") << twoByTwo << QStringList{"", ""};
    QTest::newRow("the factors' numbers under a Component title, over labelled rows")
        << 2 << 2 << QByteArray("Component\n1 2\nV1 .5 .3\nV2 .4 .2\n") << twoByTwo << v1v2;
    QTest::newRow("Component and the factors' numbers on one line")
        << 2 << 2 << QByteArray("Component 1 2\n.5 .3\n.4 .2\n") << twoByTwo << QStringList{"", ""};
    QTest::newRow("a rule of three dashes under the header")
        << 2 << 2 << QByteArray("   MR1   MR2\n---\nV1   .5   .3\nV2   .4   .2\n") << twoByTwo << v1v2;
    QTest::newRow("a single row counting 1 2 3 is a row")
        << 1 << 3 << QByteArray("1 2 3\n") << Values{1, 2, 3} << QStringList{""};
    QTest::newRow("Total Variance under the table is a summary, no row")
        << 2 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\nTotal Variance 1.2 .9\n") << twoByTwo << v1v2;
    QTest::newRow("a minus sign set apart from its number, as copied from a PDF")
        << 2 << 2 << QByteArray("V1 - .5 .3\nV2 .4 \xE2\x88\x92 .2\n") << Values{-.5, .3, .4, -.2} << v1v2;
    QTest::newRow("a sign set apart in a column of loadings")
        << 2 << 1 << QByteArray("F1 .5\nF2 - .6\n") << Values{.5, -.6} << QStringList{"F1", "F2"};
    QTest::newRow("a title of 200,000 words over the table")
        << 2 << 2 << QByteArray("word ").repeated(200000) + "\nV1 .5 .3\nV2 .4 .2\n" << twoByTwo << v1v2;
    QTest::newRow("R's write.csv")
        << 2 << 2 << QByteArray("\"\",\"MR1\",\"MR2\"\n\"V1\",0.5,0.3\n\"V2\",0.4,0.2\n") << twoByTwo << v1v2;
    QTest::newRow("R's write.csv2: semicolons and decimal commas")
        << 2 << 2 << QByteArray("\"\";\"MR1\";\"MR2\"\n\"V1\";0,5;0,3\n\"V2\";0,4;0,2\n") << twoByTwo << v1v2;
    QTest::newRow("a spreadsheet's CSV, a quoted label holding a comma")
        << 2 << 2 << QByteArray(",MR1,MR2\n\"V1, reversed\",0.5,0.3\nV2,0.4,0.2\n") << twoByTwo
        << QStringList{"V1, reversed", "V2"};
    QTest::newRow("a decimal comma on each line is no CSV")
        << 2 << 1 << QByteArray("0,85\n0,79\n") << Values{.85, .79} << QStringList{"", ""};
    QTest::newRow("names with a blank and a number, as R prints a data frame")
        << 2 << 2 << QByteArray("   Factor 1 Factor 2\nV1      0.5      0.3\nV2      0.4      0.2\n") << twoByTwo << v1v2;
    QTest::newRow("names with a blank and a number over their numbers, with h2")
        << 2 << 2 << QByteArray("   Factor 1 Factor 2   h2\nV1      0.5      0.3 0.34\nV2      0.4      0.2 0.20\n")
        << twoByTwo << v1v2;
    QTest::newRow("names with a blank and a number, padded, with h2")
        << 2 << 2 << QByteArray("      Factor 1  Factor 2  h2\nV1        .50       .30  .3\nV2        .40       .20  .2\n")
        << twoByTwo << v1v2;
    QTest::newRow("names with a blank and a number between tabs")
        << 2 << 2 << QByteArray("\tFactor 1\tFactor 2\nV1\t.5\t.3\nV2\t.4\t.2\n") << twoByTwo << v1v2;
    QTest::newRow("a name of two words over right-aligned numbers")
        << 2 << 2 << QByteArray("   Reasoning Verbal Comprehension\nV1       0.5                  0.3\n"
                                "V2       0.4                  0.2\n")
        << twoByTwo << v1v2;
    QTest::newRow("a typographic minus in an exponent")
        << 2 << 1 << QByteArray("4.88E\xE2\x88\x92" "02\n.5\n") << Values{.0488, .5} << QStringList{"", ""};
    QTest::newRow("pdftotext's pages parted by a form feed")
        << 2 << 2 << QByteArray("   MR1 MR2\nV1 .5 .3\n\f\nV2 .4 .2\n") << twoByTwo << v1v2;
    QTest::newRow("xtable's LaTeX table")
        << 2 << 2
        << QByteArray("% latex table generated in R 4.2.2 by xtable 1.8-4 package\n\\begin{tabular}{rrr}\n  \\hline\n"
                      " & MR1 & MR2 \\\\ \n  \\hline\nV1 & 0.50 & 0.30 \\\\ \n  V2 & 0.40 & 0.20 \\\\ \n   \\hline\n"
                      "\\end{tabular}\n")
        << twoByTwo << v1v2;
    QTest::newRow("a code fence around the table")
        << 2 << 2 << QByteArray("```\n   MR1 MR2\nV1 .5 .3\nV2 .4 .2\n```\n") << twoByTwo << v1v2;
    QTest::newRow("a column counting the rows and a column of names")
        << 2 << 2 << QByteArray(" No.  Test   MR1   MR2\n   1    V1   0.5   0.3\n   2    V2   0.4   0.2\n") << twoByTwo << v1v2;
    QTest::newRow("tibble's 0 aligned with the integer part of the others")
        << 2 << 2 << QByteArray("  test    MR1   MR2\n1 V1    0.5   0.3\n2 V2    0.4   0  \n") << Values{.5, .3, .4, 0}
        << v1v2;
    QTest::newRow("as many lines as a printout around the table may have")
        << 1 << 1 << QByteArray("word\n").repeated(4143) + "1\n" << Values{1} << QStringList{""};
    QTest::newRow("decimal codes as row labels, beside values with other decimals")
        << 2 << 2 << QByteArray("       MR1    MR2\n1.1  0.901 -0.033\n2.3  0.890  0.065\n") << Values{.901, -.033, .89, .065}
        << QStringList{"1.1", "2.3"};
    QTest::newRow("numbered names between tabs, no header")
        << 2 << 2 << QByteArray("1. Sentences\t.5\t.3\n2. Vocabulary\t.4\t.2\n") << twoByTwo
        << QStringList{"1. Sentences", "2. Vocabulary"};
    QTest::newRow("the factors' numbers under the rows")
        << 2 << 3 << QByteArray("V1 .5 .3 .1\nV2 .4 .2 .1\n   1   2   3\n") << Values{.5, .3, .1, .4, .2, .1} << v1v2;
    QTest::newRow("stars marking significant loadings, as lavaan's efa prints them")
        << 2 << 2 << QByteArray("       f1      f2 \nx1  0.611*  0.170 \nx2  0.534* -0.094 \n") << Values{.611, .17, .534, -.094}
        << QStringList{"x1", "x2"};
    QTest::newRow("daggers and stars marking significant loadings, as papers print them")
        << 2 << 2 << QByteArray("Item  F1  F2\nV1  .72\xE2\x80\xA0  .05\nV2  .10\xE2\x80\xA1  .68*\xE2\x80\xA0\n")
        << Values{.72, .05, .1, .68} << v1v2;
    QTest::newRow("names with a blank and a number from 3 on, as a wrapped block of columns begins")
        << 2 << 2 << QByteArray("   Factor 3 Factor 4\nV1      0.5      0.3\nV2      0.4      0.2\n") << twoByTwo << v1v2;
    QTest::newRow("tibble's names of two words, a 0 after one of them under its column's name")
        << 2 << 2 << QByteArray("  test               MR1    MR2\n1 Word Fluency     0      0.065\n2 Sent Completion  0.838  0.031\n")
        << Values{0, .065, .838, .031} << QStringList{"Word Fluency", "Sent Completion"};
    QTest::newRow("Inf first in a row of a labelled table is a label")
        << 2 << 2 << QByteArray("V1 .5 .3\nInf .4 .2\n") << twoByTwo << QStringList{"V1", "Inf"};
    QTest::newRow("a summary's name ending in two colons under the table")
        << 2 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\nSS loadings:: 1.80 1.60\n") << twoByTwo << v1v2;
    QTest::newRow("a sign set apart first on a line, no R prompt above it")
        << 2 << 2 << QByteArray("+ .5 .3\n- .4 .2\n") << Values{.5, .3, -.4, .2} << QStringList{"", ""};
    QTest::newRow("the factors' numbers one blank in under a title, the rows numbered 1, 2")
        << 2 << 2 << QByteArray("Loadings\n 1 2\n1 .5 .3\n2 .4 .2\n") << twoByTwo << QStringList{"1", "2"};
}

void TestMatrix::readsCopiedTables()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, text);
    QFETCH(Values, values);
    QFETCH(QStringList, labels);

    std::optional<Matrix> m;
    QCOMPARE(matrixFailure([&] { m.emplace(rows, columns, text.toStdString()); }), QString());
    QCOMPARE(valuesOf(*m), values);
    QStringList rowLabels;
    for (const std::string &label : m->rowLabels())
        rowLabels << QString::fromStdString(label);
    QCOMPARE(rowLabels, labels);
}

void TestMatrix::refusesTextItCannotReadExactly_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("failure");

    QTest::newRow("standard errors in brackets beside the loadings, under a corner named Item")
        << 2 << 2 << QByteArray("Item  F1  F2\nV1  .72 (.05)  .05 (.04)\nV2  .10 (.03)  .68 (.06)\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 2 has 4 after the label \"V1\".";
    QTest::newRow("short line") << 15 << 5 << QByteArray("1 2 3 4 5\n1 2 3 4\n")
                                << "RowColumnMismatch: Expected 15 rows of 5 numbers; line 2 has 4.";
    QTest::newRow("long line") << 2 << 1 << QByteArray("1\n2 3\n")
                               << "RowColumnMismatch: Expected 2 rows of 1 number; line 2 has 2.";
    QTest::newRow("CR LF is one line end") << 2 << 2 << QByteArray("1 2\r\n3\r\n")
                                           << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 2 has 1.";
    QTest::newRow("lines counted with blanks") << 2 << 2 << QByteArray("\n1 2\n\n3\n")
                                               << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 4 has 1.";
    QTest::newRow("a row labelled like a caption, with loadings")
        << 2 << 2 << QByteArray("Table 2 .5 .3\nV2 .4 .2\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 1 has 3 after the label \"Table\".";
    QTest::newRow("too few rows") << 3 << 1 << QByteArray("1\n.5\n")
                                  << "RowColumnMismatch: Expected 3 rows of 1 number; the text has 2.";
    QTest::newRow("too many rows") << 1 << 2 << QByteArray("1 2\n3 4\n")
                                   << "RowColumnMismatch: Expected 1 row of 2 numbers; the text has 2 (row 2 is line 2).";
    QTest::newRow("too many rows, a letter past the last") << 1 << 2 << QByteArray("1 2\n3 x\n4 5\n")
                                                           << "RowColumnMismatch: Expected 1 row of 2 numbers; the "
                                                              "text has 3 (row 2 is line 2).";
    QTest::newRow("too many rows, a short line past the last") << 1 << 2 << QByteArray("1 2\n3 4\n5\n")
                                                               << "RowColumnMismatch: Expected 1 row of 2 numbers; "
                                                                  "line 3 has 1.";
    QTest::newRow("only blanks") << 4 << 2 << QByteArray(" \r\n")
                                 << "RowColumnMismatch: Expected 4 rows of 2 numbers; the text has 0.";
    QTest::newRow("R, small loadings left blank")
        << 4 << 3 << paste("r_loadings.txt")
        << "RowColumnMismatch: Line 4, column 3 (MR2) is empty: the printout hides loadings below a cutoff; print "
           "them all, e.g. with cutoff = 0.";
    QTest::newRow("SPSS, small loadings suppressed")
        << 4 << 3 << paste("spss_blank_cells.txt")
        << "RowColumnMismatch: Line 4, column 3 is empty: output programs often hide small loadings; enter them "
           "(0 if zero).";
    QTest::newRow("mistyped first number taken as a label")
        << 1 << 3 << QByteArray("O.83 .00 .00")
        << "RowColumnMismatch: Expected 1 row of 3 numbers; line 1 has 2 after the label \"O.83\".";
    QTest::newRow("a letter after a label") << 1 << 2 << QByteArray("V1 .5 x")
                                            << "BadEntryNumber: Entry 2 of line 1 (\"x\") after the label \"V1\" is "
                                               "not a number.";
    QTest::newRow("mistyped loading skipped as a label")
        << 2 << 1 << QByteArray("O.85\n.79\n")
        << "RowColumnMismatch: Expected 2 rows of 1 number; the text has 1. Line 1 (\"O.85\") holds no number and "
           "was skipped as a title or header.";
    QTest::newRow("a row of loadings, then another row") << 2 << 1 << QByteArray(".85 .79\n.5\n")
                                                          << "RowColumnMismatch: Expected 2 rows of 1 number; line 1 "
                                                             "has 2.";
    QTest::newRow("no other matrix transposed") << 2 << 2 << QByteArray("1 2 3 4")
                                                << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 1 has 4.";
    QTest::newRow("letter") << 1 << 2 << QByteArray("1 x")
                            << "BadEntryNumber: Entry 2 of line 1 (\"x\") is not a number.";
    QTest::newRow("delete character") << 1 << 1 << QByteArray("1\x7F")
                                      << "BadEntryNumber: Entry 1 of line 1 (\"1U+007F\") is not a number.";
    QTest::newRow("zero-width space") << 1 << 1 << QByteArray(".4\xE2\x80\x8B" "2")
                                      << "BadEntryNumber: Entry 1 of line 1 (\".4U+200B2\") is not a number.";
    QTest::newRow("control character") << 1 << 2 << QByteArray("1 \x01" "1")
                                       << "BadEntryNumber: Entry 2 of line 1 (\"U+0001" "1\") is not a number.";
    QTest::newRow("byte that is not UTF-8") << 1 << 1 << QByteArray("1\xFF")
                                            << "BadEntryNumber: Entry 1 of line 1 (\"10xFF\") is not a number.";
    QTest::newRow("comma beside a point") << 1 << 1 << QByteArray("1,234.5")
                                          << "BadEntryNumber: Entry 1 of line 1 (\"1,234.5\") is not a number.";
    QTest::newRow("two commas") << 1 << 1 << QByteArray("1,2,3")
                                << "BadEntryNumber: Entry 1 of line 1 (\"1,2,3\") is not a number.";
    QTest::newRow("two signs") << 1 << 2 << QByteArray("1 +-1")
                               << "BadEntryNumber: Entry 2 of line 1 (\"+-1\") is not a number.";
    QTest::newRow("sign alone") << 1 << 2 << QByteArray("1 -")
                                << "BadEntryNumber: Entry 2 of line 1 (\"-\") is not a number.";
    QTest::newRow("point alone, as lavaan marks a small loading") << 1 << 2 << QByteArray("1 .")
                                 << "BadEntryNumber: Entry 2 of line 1 (\".\") is not a number: the program did not "
                                    "show this value; enter it.";
    QTest::newRow("a sign set apart before a word") << 1 << 2 << QByteArray("V1 - x")
                                                    << "BadEntryNumber: Entry 1 of line 1 (\"-\") after the label "
                                                       "\"V1\" is not a number.";
    QTest::newRow("a sign alone in a cell") << 1 << 2 << QByteArray("V1\t-\t.3")
                                            << "BadEntryNumber: Entry 1 of line 1 (\"-\") after the label \"V1\" is "
                                               "not a number.";
    QTest::newRow("a sign set apart before a signed number") << 1 << 2 << QByteArray("- -.5")
                                                             << "BadEntryNumber: Entry 1 of line 1 (\"-\") is not a "
                                                                "number.";
    QTest::newRow("two points") << 1 << 1 << QByteArray("1.2.3")
                                << "BadEntryNumber: Entry 1 of line 1 (\"1.2.3\") is not a number.";
    QTest::newRow("hexadecimal") << 1 << 1 << QByteArray("0x10")
                                 << "BadEntryNumber: Entry 1 of line 1 (\"0x10\") is not a number.";
    QTest::newRow("long entry cut short") << 1 << 2 << "1 " + QByteArray(50, 'a')
                                          << "BadEntryNumber: Entry 2 of line 1 (\"" + QString(40, 'a')
                                                 + QChar(0x2026) + "\") is not a number.";
    QTest::newRow("beyond double range") << 1 << 2 << QByteArray("1 1e400")
                                         << "OverflowOrUnderflow: Entry 2 of line 1 (\"1e400\") is not a finite "
                                            "number within the range of a double.";
    QTest::newRow("infinity") << 1 << 1 << QByteArray("-inf")
                              << "OverflowOrUnderflow: Entry 1 of line 1 (\"-inf\") is not a finite number "
                                 "within the range of a double.";
    QTest::newRow("not a number") << 1 << 1 << QByteArray("nan")
                                  << "OverflowOrUnderflow: Entry 1 of line 1 (\"nan\") is not a finite number "
                                     "within the range of a double.";
}

void TestMatrix::refusesTextItCannotReadExactly()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, text);
    QFETCH(QString, failure);

    QCOMPARE(matrixFailure([&] { Matrix(rows, columns, text.toStdString()); }), failure);
}

// Each row a printout that an earlier reader took for other numbers without a word.
void TestMatrix::refusesWhatAPrintoutHides_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("failure");

    const QString cutoff = ": the printout hides loadings below a cutoff; print them all, e.g. with cutoff = 0.";
    QTest::newRow("blanks beside h2 u2 com: four numbers in a row of four factors")
        << 3 << 4
        << QByteArray("         MR1   MR2   MR3   MR4   h2   u2 com\n"
                      "T1      0.43              0.43 0.57 2.0\n"
                      "T2            0.61        0.52 0.48 1.1\n"
                      "T3                  0.80  0.70 0.30 1.0\n")
        << "RowColumnMismatch: Line 2, column 3 (MR2) is empty" + cutoff;
    QTest::newRow("every loading hidden, a summary line under the header: h2 u2 com are no loadings")
        << 2 << 3
        << QByteArray("Loadings:\n  MR1  MR2  MR3  h2    u2    com  \nSum 1.80 1.60 1.20\n"
                      "1                 0.35  0.81  0.81\n2                 0.81  0.81  0.81\n")
        << "RowColumnMismatch: Line 4, column 1 (MR1) is empty" + cutoff;
    QTest::newRow("every loading hidden, a row's number glued to its value: no name stands over 2, 3, 4")
        << 4 << 1
        << QByteArray("    MR1   h2   u2  com\n10.500 0.67 0.67 0.67\n2       0.67 0.67 0.67\n"
                      "3       0.66 0.67 0.12\n4       0.67 0.17 0.67\n")
        << "RowColumnMismatch: Line 1 names columns of statistics (such as h2, u2, com) that do not stand over the "
           "numbers of the rows below it: print the table again, or paste it without them.";
    QTest::newRow("rows named Item 1, Item 2 and a blank")
        << 2 << 2 << QByteArray("        MR1    MR2\nItem 1        -0.405\nItem 2  0.620  0.100\n")
        << "RowColumnMismatch: Line 2, column 2 (MR1) is empty" + cutoff;
    QTest::newRow("rows named 1, 2 and a blank") << 2 << 2
                                                 << QByteArray("    MR1    MR2\n1         -0.405\n2  0.620  0.100\n")
                                                 << "RowColumnMismatch: Line 2, column 1 (MR1) is empty" + cutoff;
    QTest::newRow("Factor over 1 2 3 4 5 over one column")
        << 5 << 1 << QByteArray("Factor\n1 2 3 4 5\nF1 .85\nF2 .79\nF3 1.00\nF4 .85\nF5\n")
        << "RowColumnMismatch: Line 2 (\"1 2 3 4 5\") numbers the factors' columns but does not stand over the "
           "numbers of the rows below it: print the table again, or paste it without that line.";
    QTest::newRow("a row's value hidden: its label alone, shaped as the others")
        << 5 << 1 << QByteArray("Loadings\nF1 .85\nF2 .79\nF3 1.00\nF4 .85\nF5\n")
        << "RowColumnMismatch: Line 6 (\"F5\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a row's values hidden, the rows under it as many as expected")
        << 2 << 2 << QByteArray("V1 .5 .3\nV2\nV3 .3 .1\nV4 .2 .2\n")
        << "RowColumnMismatch: Line 2 (\"V2\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a named row's values hidden, the rows under it as many as expected")
        << 2 << 2 << QByteArray("Verbal .5 .3\nSpatial\nV3 .3 .1\nV4 .2 .2\n")
        << "RowColumnMismatch: Line 2 (\"Spatial\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a named row's values hidden between rows in tabs and rows in blanks")
        << 2 << 2 << QByteArray("Verbal\t.5\t.3\nSpatial\nMemory .4 .2\nSpeed .1 .1\n")
        << "RowColumnMismatch: Line 2 (\"Spatial\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a tab row of empty cells, a sum under the table")
        << 3 << 2 << QByteArray("V1 .5 .3\nV2\t\t\nV3 .4 .2\nSum 1.80 1.60\n")
        << "RowColumnMismatch: Line 2 (\"V2\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("NA, a sum under the table") << 2 << 2 << QByteArray("V1 .5 .3\nV2 NA NA\nSum 1.80 1.60\n")
                                               << "BadEntryNumber: Entry 1 of line 2 (\"NA\") after the label \"V2\" is "
                                                  "not a number: the program did not show this value; enter it.";
    QTest::newRow("dashes, an eigenvalue under the table")
        << 2 << 2 << QByteArray("V1 .5 .3\nV2 -- --\nEigenvalue 2.50 1.30\n")
        << "BadEntryNumber: Entry 1 of line 2 (\"--\") after the label \"V2\" is not a number: the program did not "
           "show this value; enter it.";
    QTest::newRow("one labelled line among bare rows")
        << 3 << 2 << QByteArray(".5 .3\nItem 7 .3 .2\n.4 .2\n")
        << "RowColumnMismatch: Line 2 begins with a label (\"Item\"), though line 1 has none: give every row a label, "
           "or none.";
    QTest::newRow("a labelled row right under a bare one, in another layout: one table, not a block of its own")
        << 1 << 2 << QByteArray(".5 .3\nV1\t.2\t.1\n")
        << "RowColumnMismatch: Line 2 begins with a label (\"V1\"), though line 1 has none: give every row a label, "
           "or none.";
    QTest::newRow("a model's summary") << 3 << 1 << QByteArray("  visual =~\n    x1  1.000\n    x2  0.554  0.100\n")
                                       << "RowColumnMismatch: Line 1 (\"  visual =~\") is model syntax: the text is a "
                                          "model's summary, which lists each loading on a line of its own with its "
                                          "statistics; print the matrix of loadings instead, e.g. lavInspect(fit, "
                                          "\"std\")$lambda (first order) or $beta (second order).";
    QTest::newRow("more factors named than expected")
        << 2 << 2 << QByteArray("   MR1 MR2 MR3 h2\nV1 .5 .3 .1 .34\nV2 .4 .2 .1 .2\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; the header on line 1 names 4 columns (MR1 MR2 MR3 h2), "
           "3 of them not statistics. Only the statistics h2, h\u00B2, u2, u\u00B2, p2, com, complexity, communality, "
           "communalities, uniqueness, uniquenesses, unique.var and item are set aside.";
    QTest::newRow("a tab-separated cell hidden in a named column")
        << 2 << 2 << QByteArray("\tMR1\tMR2\nV1\t.5\t\nV2\t.4\t.2\n")
        << "RowColumnMismatch: Line 2, column 3 (MR2) is empty: output programs often hide small loadings; enter "
           "them (0 if zero).";
    QTest::newRow("two blocks of the shape")
        << 2 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\n\nW1 .1 .2\nW2 .3 .4\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; lines 1 to 2 and lines 4 to 5 each hold such a table: "
           "paste the one that is meant.";
    QTest::newRow("loadings and factor correlations under a title between them")
        << 2 << 2 << QByteArray("x1 .5 .3\nx2 .4 .2\nFactor correlations\nMR1 1 .3\nMR2 .3 1\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; lines 1 to 2 and lines 4 to 5 each hold such a table: "
           "paste the one that is meant.";
    QTest::newRow("loadings without labels and factor correlations, a blank line between them")
        << 2 << 2 << QByteArray("Loadings\n.5 .3\n.4 .2\n\nF1 1 .3\nF2 .3 1\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; lines 2 to 3 and lines 5 to 6 each hold such a table: "
           "paste the one that is meant.";
    QTest::newRow("two rows run together, psych's u2 and com in a block of their own: no factors' block")
        << 3 << 2
        << QByteArray("      MR1   MR2   h2\nV1   0.43 -0.89 0.02\nV2   0.11 -0.17 0.87 V3   0.59  0.68 0.50\n"
                      "      u2  com\nV1   0.79 0.47\nV2   0.92 0.40\nV3   0.21 0.35\n")
        << "RowColumnMismatch: Line 1 names columns of statistics (such as h2, u2, com) that do not stand over the "
           "numbers of the rows below it: print the table again, or paste it without them.";
    QTest::newRow("one row of each of two tables, a title between them")
        << 2 << 2 << QByteArray("x1 .5 .3\nFactor correlations\nMR1 1 .3\n")
        << "RowColumnMismatch: Line 2 (\"Factor\") is a title between two tables, whose rows differ: paste the one "
           "that is meant.";
    QTest::newRow("rows of empty cells between the header and the factors' numbers, laid out otherwise")
        << 2 << 2 << QByteArray("1\t2\n\t\n\t\n   1   2\n")
        << "RowColumnMismatch: Line 2 is a row of empty cells: output programs hide small loadings so; enter them (0 "
           "if zero).";
    QTest::newRow("the first factor's column hidden, its number over the labels' place")
        << 2 << 2 << QByteArray("      1     2   h2\nVarAlong   0.890 0.81\nVarB       0.850 0.25\n")
        << "RowColumnMismatch: Line 1 (\"      1     2   h2\") numbers the factors' columns but does not stand over the "
           "numbers of the rows below it: print the table again, or paste it without that line.";
    QTest::newRow("the first factor's column hidden, its name past the labels, h2 beside the rest")
        << 2 << 2 << QByteArray("         MR1    MR2   h2\nVarAlong     -0.650 0.04\nVarB         -0.990 0.77\n")
        << "RowColumnMismatch: Line 2, column 2 (MR1) is empty" + cutoff;
    QTest::newRow("every row's values hidden, the factor's number over and under them")
        << 2 << 1 << QByteArray("Loadings:\n         1 \nVarAlong   \nVarB       \n   1\n")
        << "RowColumnMismatch: Line 3 (\"VarAlong\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a wrapped print, its first factor's block all hidden, h2 in the next block")
        << 2 << 2
        << QByteArray("         1\nVarAlong  \nVarB      \n             2\nVarAlong 0.890\nVarB     0.850\n"
                      "           h2\nVarAlong 0.81\nVarB     0.25\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; the header on line 4 names 2 columns (2 h2), 1 of them "
           "not statistics.";
    QTest::newRow("SPSS's pattern and structure matrices, both pasted")
        << 2 << 2
        << QByteArray("Pattern Matrix\n\tFactor\n\t1\t2\nV1\t.50\t.30\nV2\t.40\t.20\nStructure Matrix\n\tFactor\n"
                      "\t1\t2\nV1\t.55\t.35\nV2\t.45\t.25\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; lines 4 to 5 and lines 9 to 10 each hold such a table: "
           "paste the one that is meant.";
    QTest::newRow("blocks of one table with other rows")
        << 2 << 3 << QByteArray("     MR1   MR2\nV1  0.50  0.30\nV2  0.40  0.20\n     MR3\nV3  0.10\nV4  0.20\n")
        << "RowColumnMismatch: Lines 1 and 4 head two blocks of one table, but their rows differ: line 2 has \"V1\" "
           "where line 5 has \"V3\". Paste one table, or print it in one block (e.g. options(width = 200) in R).";
    QTest::newRow("a column of the numbers 1, 2, 3: the rows' numbers, their values hidden")
        << 3 << 1 << QByteArray("1\n2\n3\n")
        << "RowColumnMismatch: Lines 1 to 3 begin with their numbers 1 to 3, which count the rows and are no "
           "loadings: a row then holds 0 loadings. Show every column (no loading hidden), or delete the numbers.";
    QTest::newRow("a row given twice") << 2 << 2 << QByteArray("V1 .5 .3\nV1 .5 .3\n")
                                       << "RowColumnMismatch: Line 2 repeats the label \"V1\" of line 1: give each row "
                                          "once.";
    QTest::newRow("the rows' numbers where a loading is hidden")
        << 2 << 2 << QByteArray("1 .5\n2 .4\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 1 has 1 after the label \"1\".";
    QTest::newRow("the rows' numbers under a name of their own")
        << 2 << 3 << QByteArray("No.  F1  F2\n  1  .5  .3\n  2  .4  .2\n")
        << "RowColumnMismatch: Lines 2 to 3 begin with their numbers 1 to 2, which count the rows and are no "
           "loadings: a row then holds 2 loadings. Show every column (no loading hidden), or delete the numbers.";
    QTest::newRow("Item 1 ... Item 3 where a loading is hidden")
        << 3 << 2 << QByteArray("Item 1 .5\nItem 2 .4 .3\nItem 3 .2 .1\n")
        << "RowColumnMismatch: Expected 3 rows of 2 numbers; line 1 has 1 after the label \"Item 1\".";
    QTest::newRow("a row number taken for a value where a loading is hidden, apart from the rows")
        << 3 << 2 << QByteArray("Item 1 .5\n\nItem 2 .4 .3\nItem 3 .2 .1\n")
        << "RowColumnMismatch: Line 1 begins with \"Item 1\" as the other rows begin with their labels, but then "
           "holds 1 numbers: the printout hides a loading; print them all, e.g. with cutoff = 0.";
    QTest::newRow("an empty line among one column of numbers")
        << 3 << 1 << QByteArray(".85\n\n.79\n.60\n")
        << "RowColumnMismatch: Line 2 is empty among the rows: a spreadsheet copies an empty cell so; enter the value "
           "(0 if zero).";
    QTest::newRow("a row whose first cell is empty, after the first row: a hidden cell, not a header")
        << 2 << 2 << QByteArray(".5\t.3\n\t.4\t.2\n")
        << "RowColumnMismatch: Line 2, column 1 is empty: output programs often hide small loadings; enter them (0 "
           "if zero).";
    QTest::newRow("h2 u2 com named where they do not stand")
        << 2 << 3 << QByteArray("Loadings:   MR1  MR2  MR3  h2    u2    com\n1                 0.55  0.22  0.06\n"
                                "2                 0.22  0.22  0.23\n")
        << "RowColumnMismatch: Line 1 names columns of statistics (such as h2, u2, com) that do not stand over the "
           "numbers of the rows below it: print the table again, or paste it without them.";
    QTest::newRow("a markdown row longer than its header")
        << 2 << 1 << QByteArray("||MR1|\n|:--|--:|\n|1|-0.480| |2||\n")
        << "RowColumnMismatch: Line 3, column 4 holds \"2\" under no name of the header on line 1.";
    QTest::newRow("a row's number glued to its value, the first row's value hidden: 1 stands under no name")
        << 2 << 1 << QByteArray("   MR1\n1     \n20.54\n")
        << "RowColumnMismatch: Line 2, column 1 holds \"1\" under no name of the header on line 1.";
    QTest::newRow("three factors numbered over two columns of rows numbered 1, 2: the 1 is no corner over the labels")
        << 2 << 2 << QByteArray("Factor 1 2 3\n1     0.890 0.77\n2     0.850 0.77\n")
        << "RowColumnMismatch: Line 1 (\"Factor 1 2 3\") numbers the factors' columns but does not stand over the "
           "numbers of the rows below it: print the table again, or paste it without that line.";
    QTest::newRow("a row's number joined to its value by a lost blank, the next row's value hidden")
        << 2 << 3 << QByteArray("10.74 0.95 0.25\n2      0.84 0.20\n")
        << "RowColumnMismatch: Line 1 begins with \"10.74\" where the other rows begin with their numbers: a lost "
           "blank has joined the row's number 1 to its first value. Put the blank back, or delete the rows' numbers.";
    QTest::newRow("the last row's number joined to its value")
        << 2 << 3 << QByteArray("1      0.84 0.20\n2.74 .95 .25\n")
        << "RowColumnMismatch: Line 2 begins with \"2.74\" where the other rows begin with their numbers: a lost "
           "blank has joined the row's number 2 to its first value. Put the blank back, or delete the rows' numbers.";
    QTest::newRow("the factors' numbers ending in a tab, over one row: a header, not a row")
        << 2 << 2 << QByteArray("1\t2\t\n-0.410\t-0.370\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; the text has 1. Line 1 (\"1U+00092\") was taken for the "
           "numbers of the columns over the rows.";
    QTest::newRow("1 2 3 over two columns of rows numbered 1, 2: the 1 is no corner over the labels")
        << 2 << 2 << QByteArray("   1   2   3\n1   0.890 0.77\n2   0.850 0.77\n")
        << "RowColumnMismatch: Line 1 (\"   1   2   3\") numbers the factors' columns but does not stand over the "
           "numbers of the rows below it: print the table again, or paste it without that line.";
    QTest::newRow("a summary line that lost a blank is never a row")
        << 3 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\nSSloadings 1.80 1.60\n")
        << "RowColumnMismatch: Expected 3 rows of 2 numbers; the text has 2. Line 3 (\"SSloadings 1.80 1.60\") was "
           "skipped as a summary line under the table.";
    QTest::newRow("the factors' numbers over nothing")
        << 2 << 3 << QByteArray("         MR1 MR2 MR3   h2   u2  com\nFactor 1 2 3\nVarAlong             0.17 0.09 0.28\n"
                                "VarB                 0.17 0.92 0.90\n")
        << "RowColumnMismatch: Line 2 (\"Factor 1 2 3\") numbers the factors' columns but does not stand over the "
           "numbers of the rows below it: print the table again, or paste it without that line.";
    QTest::newRow("labelled and bare rows tied, a label first")
        << 2 << 2 << QByteArray("V1 .5 .3\n.4 .2\n")
        << "RowColumnMismatch: Line 2 has no label, though line 1 begins with one (\"V1\"): give every row a label, "
           "or none.";
    QTest::newRow("labelled and bare rows tied, a bare row first")
        << 2 << 2 << QByteArray(".5 .3\nV2 .4 .2\n")
        << "RowColumnMismatch: Line 2 begins with a label (\"V2\"), though line 1 has none: give every row a label, "
           "or none.";
    QTest::newRow("two labels repeated: the earlier repetition named")
        << 4 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\nV2 .4 .2\nV1 .1 .1\n")
        << "RowColumnMismatch: Line 3 repeats the label \"V2\" of line 2: give each row once.";
    QTest::newRow("a row of empty tab cells under the table")
        << 2 << 2 << QByteArray("Sentences\t.5\t.3\nVocabulary\t.4\t.2\nPedigrees\t\t\n")
        << "RowColumnMismatch: Line 3 (\"Pedigrees\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a markdown row of empty cells under the table")
        << 2 << 2 << QByteArray("| |MR1|MR2|\n|Sentences|.5|.3|\n|Vocabulary|.4|.2|\n|Pedigrees| | |\n")
        << "RowColumnMismatch: Line 4 (\"Pedigrees\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a tab row whose last cell holds a blank")
        << 2 << 2 << QByteArray("V1\t.5\t.3\nV2\t.4\t \n")
        << "RowColumnMismatch: Line 2, column 3 is empty: output programs often hide small loadings; enter them (0 "
           "if zero).";
    QTest::newRow("a row's first value taken over by a label of two words")
        << 2 << 3 << QByteArray("VarA 0.10 0.12 0.05\nVarB Item 7 0.12 0.05\n")
        << "RowColumnMismatch: Line 2 begins with \"VarB Item 7\": \"7\" may end its label or be its first loading. "
           "Write the loading with its decimals, or the label without blanks.";
    QTest::newRow("a row's values all hidden under the header, a statistic under the rows")
        << 3 << 2 << QByteArray("      MR1   MR2\nV1\nV2   0.50  0.30\nV3   0.40  0.20\nCR   0.45  0.25\n")
        << "RowColumnMismatch: Line 2 (\"V1\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a row of a word's values all hidden under the header, a statistic under the rows")
        << 3 << 2 << QByteArray("            MR1   MR2\nSentences\nVocabulary  0.50  0.30\nCompletion  0.40  0.20\n"
                                "CR          0.45  0.25\n")
        << "RowColumnMismatch: Line 2 (\"Sentences\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a row's values all hidden under a header between tabs: the rows under it are no table of their own")
        << 3 << 2 << QByteArray("\tMR1\tMR2\nItem 1\nItem 2\t.5\t.3\nItem 3\t.4\t.2\nMean\t.45\t.25\n")
        << "RowColumnMismatch: Line 2 begins with \"Item 1\" as the other rows begin with their labels, but then holds 0 "
           "numbers: the printout hides a loading; print them all, e.g. with cutoff = 0.";
    QTest::newRow("the header names fewer columns than expected")
        << 2 << 3 << QByteArray("   MR1 MR2\nV1 .5 .3\nV2 .4 .2\n")
        << "RowColumnMismatch: Expected 2 rows of 3 numbers; the header on line 1 names 2 columns (MR1 MR2).";
    QTest::newRow("a single row counting 1 2 3 is no column of loadings")
        << 3 << 1 << QByteArray("1 2 3\n") << "RowColumnMismatch: Expected 3 rows of 1 number; line 1 has 3.";
    QTest::newRow("as many lines of numbers as any layout could print: read as rows")
        << 1 << 1 << QByteArray("1\n").repeated(259)
        << "RowColumnMismatch: Expected 1 row of 1 number; the text has 259 (row 2 is line 2).";
    QTest::newRow("one line of numbers more than any layout could print: refused before it is read")
        << 1 << 1 << QByteArray("1\n").repeated(260)
        << "RowColumnMismatch: Expected 1 row of 1 number; the text has 260 lines with numbers.";
    QTest::newRow("a footer under the rows is named as a footer")
        << 3 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\nLoadings:\n")
        << "RowColumnMismatch: Expected 3 rows of 2 numbers; the text has 2. Line 3 (\"Loadings:\") holds no number and "
           "was skipped as a footer.";
    QTest::newRow("a title over the rows is named as a title")
        << 3 << 2 << QByteArray("Uniquenesses:\nV1 .5 .3\nV2 .4 .2\n")
        << "RowColumnMismatch: Expected 3 rows of 2 numbers; the text has 2. Line 1 (\"Uniquenesses:\") holds no number "
           "and was skipped as a title or header.";
    QTest::newRow("a title, the header and a footer are named as such")
        << 3 << 2 << QByteArray("Loadings:\n     MR1   MR2\nV1  0.50  0.30\nV2  0.40  0.20\nExtraction Method: Principal Axis Factoring.\n")
        << "RowColumnMismatch: Expected 3 rows of 2 numbers; the text has 2. Line 1 was skipped as a title, line 2 as "
           "the header and line 5 as a footer.";
    QTest::newRow("a header of statistics' names only")
        << 2 << 2 << QByteArray("     h2    u2\nV1  0.50  0.30\nV2  0.40  0.20\n")
        << "RowColumnMismatch: Expected 2 rows of 2 numbers; the header on line 1 names 2 columns (h2 u2), each a "
           "statistic's name: which of them are factors is not said.";
    QTest::newRow("a CSV text with a short record: its numbers stand apart on no line")
        << 3 << 2 << QByteArray(",MR1,MR2\nV1,0.5,0.3\nV2,0.4\nV3,0.1,0.7\n")
        << "RowColumnMismatch: Expected 3 rows of 2 numbers; the text has 0. Line 2 (\"V1,0.5,0.3\") holds no number "
           "that stands apart: separate the numbers by blanks or tabs, or by commas or semicolons, as many on every "
           "line.";
    QTest::newRow("one line more than a printout around the table may have")
        << 1 << 1 << QByteArray("word\n").repeated(4144) + "1\n"
        << "RowColumnMismatch: Expected 1 row of 1 number; the text has 4145 lines, far more than any printout of "
           "such a table.";
    QTest::newRow("a summary line is never a row") << 3 << 2 << QByteArray("V1 .5 .3\nV2 .4 .2\nSum 1.80 1.60\n")
                                                   << "RowColumnMismatch: Expected 3 rows of 2 numbers; the text has 2. "
                                                      "Line 3 (\"Sum 1.80 1.60\") was skipped as a summary line under "
                                                      "the table.";
    QTest::newRow("a signed missing mark") << 2 << 2 << QByteArray("V1 .5 -NA\nV2 .4 .2\n")
                                           << "BadEntryNumber: Entry 2 of line 1 (\"-NA\") after the label \"V1\" is "
                                              "not a number: the program did not show this value; enter it.";
    QTest::newRow("the factors' numbers under a Component title, the first row's last loading hidden")
        << 2 << 2 << QByteArray("Component\n   1     2\n .50\n .40   .20\n")
        << "RowColumnMismatch: Line 3, column 2 is empty" + cutoff;
    const QString pedigreesHidden = "RowColumnMismatch: Line 3 (\"Pedigrees\") holds a label but no number: the printout "
                                    "hides the row's values (loadings below a cutoff); print them all, e.g. with cutoff = "
                                    "0. If the line is a heading, delete it.";
    QTest::newRow("a markdown row of a label and empty cells under rows without labels")
        << 2 << 2 << QByteArray("| .50| .30|\n| .40| .20|\n|Pedigrees| | |\n") << pedigreesHidden;
    QTest::newRow("a CSV record of a label and empty fields under rows without labels")
        << 2 << 2 << QByteArray("0.5,0.3\n0.4,0.2\nPedigrees,,\n") << pedigreesHidden;
    QTest::newRow("a tab row of empty cells right under the last row")
        << 2 << 2 << QByteArray(".5\t.3\n.4\t.2\n\t\n")
        << "RowColumnMismatch: Line 3 is a row of empty cells: output programs hide small loadings so; enter them (0 "
           "if zero).";
    QTest::newRow("a row of empty cells right under a block that would be the table alone")
        << 2 << 2 << QByteArray("\tV1\tV2\nUniqueness\t.50\t.60\n\n\tMR1\tMR2\nV1\t.5\t.3\nV2\t.4\t.2\n\t\t\n")
        << "RowColumnMismatch: Line 7 is a row of empty cells: output programs hide small loadings so; enter them (0 "
           "if zero).";
    QTest::newRow("a tab row of a label and empty cells after a blank line under the rows")
        << 2 << 2 << QByteArray("Sentences\t.5\t.3\nVocabulary\t.4\t.2\n\nPedigrees\t\t\n")
        << "RowColumnMismatch: Line 4 (\"Pedigrees\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a markdown row of a label and empty cells after a blank line under the rows")
        << 2 << 2 << QByteArray("| |MR1|MR2|\n|Sentences|.5|.3|\n|Vocabulary|.4|.2|\n\n|Pedigrees| | |\n")
        << "RowColumnMismatch: Line 5 (\"Pedigrees\") holds a label but no number: the printout hides the row's values "
           "(loadings below a cutoff); print them all, e.g. with cutoff = 0. If the line is a heading, delete it.";
    QTest::newRow("a tab row of empty cells right under the header")
        << 2 << 2 << QByteArray("\tMR1\tMR2\n\t\t\nV1\t.5\t.3\nV2\t.4\t.2\n")
        << "RowColumnMismatch: Line 2 is a row of empty cells: output programs hide small loadings so; enter them (0 "
           "if zero).";
}

void TestMatrix::refusesWhatAPrintoutHides()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, text);
    QFETCH(QString, failure);

    QCOMPARE(matrixFailure([&] { Matrix(rows, columns, text.toStdString()); }), failure);
}

void TestMatrix::setsAsideWhatIsNoLoading_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("notes");

    const Values values{.5, .3, .4, .2};
    const QStringList labels{"V1", "V2"};
    QTest::newRow("write.csv's quoted names, h2 among them")
        << 2 << 2 << QByteArray("\"\",\"MR1\",\"MR2\",\"h2\"\n\"V1\",0.5,0.3,0.34\n\"V2\",0.4,0.2,0.2\n") << values << labels
        << QStringList{"The column h2 (line 1) was set aside: it holds no loadings."};
    QTest::newRow("a corner name over the labels and h2 in a padded printout")
        << 2 << 2 << QByteArray("Variable   MR1   MR2   h2\nV1        .50   .30  .34\nV2        .40   .20  .20\n")
        << values << labels << QStringList{"The column h2 (line 1) was set aside: it holds no loadings."};
    QTest::newRow("h2 u2 com beside the loadings")
        << 2 << 2 << QByteArray("   MR1 MR2 h2 u2 com\nV1 .5 .3 .34 .66 1.2\nV2 .4 .2 .2 .8 1.1\n") << values << labels
        << QStringList{"The columns h2, u2 and com (line 1) were set aside: they hold no loadings."};
    QTest::newRow("SPSS's footnote of iterations right under the rows")
        << 2 << 2 << QByteArray("     MR1   MR2\nV1  0.50  0.30\nV2  0.40  0.20\na. Rotation converged in 5 iterations.\n")
        << values << labels << QStringList{"Line 4 holds a number in a sentence and was set aside as a title or footnote."};
    QTest::newRow("a title with the sample's size, a note under the rows")
        << 2 << 2 << QByteArray("Standardized loadings (n = 300)\n     MR1   MR2\nV1  0.50  0.30\nV2  0.40  0.20\nNote. N = 300.\n")
        << values << labels
        << QStringList{"Lines 1 and 5 hold numbers in sentences and were set aside as titles or footnotes."};
    QTest::newRow("a caption with the table's number")
        << 2 << 2 << QByteArray("Table 2: Factor loadings\nV1 .5 .3\nV2 .4 .2\n") << values << labels
        << QStringList{"Line 1 holds a number in a sentence and was set aside as a title or footnote."};
    QTest::newRow("a caption's word and number alone over a title")
        << 2 << 2 << QByteArray("TABLE 3\nFactor loadings\nV1 .5 .3\nV2 .4 .2\n") << values << labels
        << QStringList{"Line 1 holds a number in a sentence and was set aside as a title or footnote."};
    QTest::newRow("a corner name and columns counted by a word and a number, copied with single blanks")
        << 2 << 2 << QByteArray("Item Factor 1 Factor 2 h2\nV1 .5 .3 .34\nV2 .4 .2 .2\n") << values << labels
        << QStringList{"The column h2 (line 1) was set aside: it holds no loadings."};
    QTest::newRow("items numbered before their text, copied with single blanks")
        << 2 << 2 << QByteArray("1. I feel calm .5 .3\n2. I worry .4 .2\n") << values
        << QStringList{"1. I feel calm", "2. I worry"} << QStringList{};
    QTest::newRow("a row of whole numbers counting from 1 over rows with decimals, labelled as they are")
        << 2 << 2 << QByteArray("V1 1 2\nV2 .5 .3\n") << Values{1, 2, .5, .3} << labels << QStringList{};
    QTest::newRow("a sentence with a number among the rows")
        << 2 << 2 << QByteArray("V1 .5 .3\nNote. N = 300.\nV2 .4 .2\n") << values << labels
        << QStringList{"Line 2 holds a number in a sentence and was set aside as a title or footnote."};
    QTest::newRow("a scale's mean and reliability under the rows")
        << 2 << 2 << QByteArray("      MR1   MR2\nV1   0.50  0.30\nV2   0.40  0.20\nMean 0.45  0.25\nCR   0.80  0.70\n"
                                "AVE  0.50  0.60\n\xCE\xB1    0.81  0.77\n")
        << values << labels << QStringList{};
    QTest::newRow("a factor named like a statistic, last of as many names as factors")
        << 2 << 2 << QByteArray("     soc   com\nV1  0.50  0.30\nV2  0.40  0.20\n") << values << labels
        << QStringList{"The column com (line 1) is named like a statistic but read as a factor's: the header names 2 "
                       "columns, as many as the factors."};
    QTest::newRow("a trailing tab on a space-separated row") << 2 << 2 << QByteArray("V1 .5 .3\t\nV2 .4 .2\n") << values
                                                            << labels << QStringList{};
    QTest::newRow("a tab and blanks after a space-separated row's numbers")
        << 2 << 2 << QByteArray("V1 .5 .3\t  \nV2 .4 .2\n") << values << labels << QStringList{};
    QTest::newRow("one factor counted by a word and a number, statistics after it, copied with single blanks")
        << 2 << 1 << QByteArray("Factor 1 h2 u2 com\nV1 .5 .25 .75 1\nV2 .4 .16 .84 1\n") << Values{.5, .4} << labels
        << QStringList{"The columns h2, u2 and com (line 1) were set aside: they hold no loadings."};
    QTest::newRow("one factor counted by a word and a number over rows without labels")
        << 2 << 1 << QByteArray("Factor 1 h2\n.5 .25\n.4 .16\n") << Values{.5, .4} << QStringList{"", ""}
        << QStringList{"The column h2 (line 1) was set aside: it holds no loadings."};
    QTest::newRow("Factor 1 2 over the rows, a summary under them")
        << 2 << 2 << QByteArray("Factor 1 2\nV1 .5 .3\nV2 .4 .2\nSS loadings 1.2 .9\nProportion Var .4 .3\n") << values
        << labels << QStringList{};
    QTest::newRow("the factors' numbers over the rows") << 2 << 2 << QByteArray("   1   2\nV1 .5 .3\nV2 .4 .2\n") << values
                                                        << labels << QStringList{};
    QTest::newRow("NA as a label") << 2 << 2 << QByteArray("V1 .5 .3\nNA .4 .2\n") << values << QStringList{"V1", "NA"}
                                   << QStringList{};
    QTest::newRow("a prompt and a tibble's comment") << 2 << 2
                                                     << QByteArray("> L\n# A tibble: 2 x 2\nV1 .5 .3\nV2 .4 .2\n> \n")
                                                     << values << labels << QStringList{};
    QTest::newRow("a markdown table") << 2 << 2 << QByteArray("|   | MR1| MR2|\n|:--|---:|---:|\n|V1 | .5| .3|\n|V2 | .4| .2|\n")
                                      << values << labels << QStringList{};
    QTest::newRow("blocks of one table joined")
        << 2 << 2 << QByteArray("     MR1\nV1  0.50\nV2  0.40\n     MR2\nV1  0.30\nV2  0.20\n") << values << labels
        << QStringList{};
    QTest::newRow("SPSS, a footnote with a number: a sentence, set aside")
        << 4 << 3 << paste("spss_footnote.txt") << Values{.83, 0, 0, .1, .89, 0, 0, 0, .75, .31, .42, 0}
        << QStringList{"Item 1", "q12_a", "Item 3", "Item 4"}
        << QStringList{"Line 8 holds a number in a sentence and was set aside as a title or footnote."};
    QTest::newRow("factanal's uniquenesses over its loadings: the one block of the shape is the table")
        << 2 << 2 << QByteArray("Uniquenesses:\n  V1   V2\n0.5 0.6\n\nLoadings:\n   Factor1 Factor2\nV1  0.5     0.3\n"
                                "V2  0.4     0.2\n")
        << values << labels
        << QStringList{"Lines 7 to 8 were read as the table; the other lines with numbers were set aside."};
    QTest::newRow("a factor named like a statistic, between factors")
        << 2 << 3 << QByteArray("   soc com emo\nV1 .5 .3 .1\nV2 .4 .2 .1\n") << Values{.5, .3, .1, .4, .2, .1}
        << labels << QStringList{};
    QTest::newRow("lavaan's unique.var and communalities beside the loadings")
        << 2 << 2 << QByteArray("   f1 f2 unique.var communalities\nV1 .5 .3 .66 .34\nV2 .4 .2 .8 .2\n") << values << labels
        << QStringList{"The columns unique.var and communalities (line 1) were set aside: they hold no loadings."};
    QTest::newRow("a line of fit measures naming a p-value over the table")
        << 2 << 2 << QByteArray("       chisq  df pvalue\n      22.897  12  0.029\n\n   f1 f2\nV1 .5 .3\nV2 .4 .2\n") << values
        << labels << QStringList{"Lines 5 to 6 were read as the table; the other lines with numbers were set aside."};
    QTest::newRow("a lone number under the labels of a block of statistics: no row")
        << 2 << 1 << QByteArray("         MR1\nItem 1  0.50\nItem 2  0.40\n         h2\nItem 1 0.34\nItem 2 0.20\n   1\n")
        << Values{.5, .4} << QStringList{"Item 1", "Item 2"}
        << QStringList{"Lines 2 to 3 were read as the table; the other lines with numbers were set aside."};
    QTest::newRow("the communalities in a block of their own under the table")
        << 2 << 2 << QByteArray("Pattern Matrix\n     MR1  MR2\nV1   .50  .30\nV2   .40  .20\n\nCommunalities\n     h2\nV1   .34\nV2   .20\n")
        << values << labels << QStringList{"Lines 3 to 4 were read as the table; the other lines with numbers were set aside."};
    QTest::newRow("a vector R wrapped") << 3 << 1 << QByteArray("[1] 0.85 0.79\n[3] 0.60\n") << Values{.85, .79, .6}
                                        << QStringList{"", "", ""} << QStringList{};
}

void TestMatrix::setsAsideWhatIsNoLoading()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, text);
    QFETCH(Values, values);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, notes);

    MatrixText read;
    QCOMPARE(matrixFailure([&] { read = readMatrixText(text.toStdString(), rows, columns); }), QString());
    QCOMPARE(Values(read.values.begin(), read.values.end()), values);
    QStringList readLabels;
    for (const std::string &label : read.labels)
        readLabels << QString::fromStdString(label);
    QCOMPARE(readLabels, labels);
    QStringList readNotes;
    for (const std::string &note : read.notes)
        readNotes << QString::fromStdString(note);
    QCOMPARE(readNotes, notes);
}

void TestMatrix::emptyTextGivesZeros()
{
    const Matrix m(3, 2, "");
    QCOMPARE(valuesOf(m), Values(6, 0.0));
}

void TestMatrix::refusesBadDimensions_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<QString>("failure");

    QTest::newRow("no rows") << qint64(0) << qint64(2)
                             << "BadArgument: A matrix needs at least one row and one column, not 0 by 2.";
    QTest::newRow("negative columns") << qint64(2) << qint64(-1)
                                      << "BadArgument: A matrix needs at least one row and one column, not 2 by -1.";
    QTest::newRow("too large") << std::numeric_limits<qint64>::max() << qint64(2)
                               << "BadArgument: A matrix of 9223372036854775807 by 2 values is too large.";
}

void TestMatrix::refusesBadDimensions()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, columns);
    QFETCH(QString, failure);

    QCOMPARE(matrixFailure([&] { Matrix(rows, columns, ""); }), failure);
    QCOMPARE(matrixFailure([&] { Matrix(rows, columns, "1"); }), failure);
}

void TestMatrix::multiplies()
{
    const Matrix left(2, 3, "1 2 3\n4 5 6\n");
    const Matrix right(3, 2, "1 0\n0 1\n1 1\n");
    const Matrix product = left * right;
    QCOMPARE(product.rows(), 2);
    QCOMPARE(product.columns(), 2);
    QCOMPARE(valuesOf(product), (Values{4, 5, 10, 11}));
}

void TestMatrix::refusesProductsItCannotForm()
{
    QCOMPARE(matrixFailure([] { Matrix(2, 3, "") * Matrix(2, 1, ""); }),
             QString::fromUtf8("RowColumnMismatch: A 2 × 3 matrix cannot be multiplied by a 2 × 1 matrix."));
    QCOMPARE(matrixFailure([] { Matrix(2, 1, "1\n1e300\n") * Matrix(1, 1, "1e300"); }),
             "OverflowOrUnderflow: The product overflows in row 2: the values are too large to multiply.");
}

void TestMatrix::formatsValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow(".83 x .85, just below 0.7055") << 0.83 * 0.85 << "0.7055";
    QTest::newRow(".59 x 1.00") << 0.59 * 1.00 << "0.59";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("integer") << 100.0 << "100";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("one third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("two thirds rounds") << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("largest in full") << 999999999999999.0 << "999999999999999";
    QTest::newRow("exponent from 1e15") << 1e15 << "1e+15";
    QTest::newRow("large") << 1.5e20 << "1.5e+20";
    QTest::newRow("small but plain") << 0.000001 << "0.000001";
    QTest::newRow("tiny") << -1.25e-9 << "-1.25e-9";
}

void TestMatrix::formatsValues()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(formatMatrixValue(value)), text);
}

void TestMatrix::formatsThreeDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow(".83 x .85 shows as 0.7055 elsewhere, so half up") << 0.83 * 0.85 << "0.706";
    QTest::newRow("two thirds") << 2.0 / 3 << "0.667";
    QTest::newRow("a carry through the point") << -0.9995 << "-1.000";
    QTest::newRow("no negative zero") << -0.0004 << "0.000";
    QTest::newRow("zero") << 0.0 << "0.000";
    QTest::newRow("fewer digits than three") << 0.5 << "0.500";
    QTest::newRow("large") << 1234.5678 << "1234.568";
    QTest::newRow("a carry into a new digit keeps the sign") << -9.9996 << "-10.000";
    QTest::newRow("a tiny negative is no negative zero") << -1e-7 << "0.000";
}

void TestMatrix::formatsThreeDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(formatThreeDecimals(value)), text);
}

void TestMatrix::formatsExactly_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("one digit") << 0.7 << "0.7";
    QTest::newRow("seventeen digits") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("integer") << 100.0 << "100";
    QTest::newRow("fixed while no longer") << 1234567000.0 << "1234567000";
    QTest::newRow("exponent when shorter") << 1e15 << "1e+15";
    QTest::newRow("two exponent digits") << 1e-5 << "1e-05";
    QTest::newRow("fixed on a tie") << 0.001 << "0.001";
    QTest::newRow("exponent when shorter, small") << 0.0001 << "1e-04";
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("smallest") << 5e-324 << "5e-324";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    QTest::newRow("negative") << -1.000000000000001 << "-1.000000000000001";
}

void TestMatrix::formatsExactly()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(formatExactly(value)), text);
}

// The numbers are read with fast_float and written with {fmt}, so that every platform reads and
// prints them alike; where the standard library has its own floating-point <charconv>, both must
// agree with it on every digit.
void TestMatrix::readsAndWritesNumbersAsTheStandardLibraryDoes()
{
    std::mt19937_64 random(20261214);
    for (int i = 0; i < propertyCases(200000); ++i) {
        double value = 0;
        do {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        } while (!std::isfinite(value));
        if (i % 2)
            value = std::ldexp(static_cast<double>(random() % 100000000), -static_cast<int>(random() % 40));
        std::array<char, 64> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        const std::string expected(buffer.data(), written.ptr);
        if (formatExactly(value) != expected)
            QFAIL(qPrintable(QString::fromStdString("written as " + formatExactly(value) + ", not " + expected)));
        if (i < 1000)
            QCOMPARE(formatMatrixValue(value), formatMatrixValue(std::stod(expected)));
    }

    // Decimal texts of every length and order, most of them beyond a double's precision, some beyond
    // its range, some cut short; and the words the standard reader knows.
    std::vector<std::string> texts = {"inf", "-infinity", "nan", "-1e400", "-1e-400", "1e", ".", "-", "0x1p3", "1.e5"};
    for (int i = 0; i < propertyCases(200000); ++i) {
        std::string text;
        const std::size_t digits = 1 + random() % 25;
        const std::size_t point = random() % (digits + 2);
        const bool leadingZero = i % 3 == 0;
        for (std::size_t d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + (d == 0 && !leadingZero ? 1 + random() % 9 : random() % 10));
        }
        if (random() % 2)
            text += std::string(random() % 2 ? "e" : "E") + (random() % 2 ? "-" : "") + std::to_string(random() % 420);
        if (random() % 10 == 0)
            text.resize(random() % text.size());
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        double standard = 0;
        const auto expected = std::from_chars(text.data(), text.data() + text.size(), standard);
        const DecimalNumber read = readDecimalNumber(text);
        const auto status = expected.ec == std::errc()                         ? DecimalNumber::Status::Read
                            : expected.ec == std::errc::result_out_of_range ? DecimalNumber::Status::OutOfRange
                                                                             : DecimalNumber::Status::NotANumber;
        if (read.status != status || read.stop != expected.ptr
            || (status == DecimalNumber::Status::Read && read.value != standard && !std::isnan(standard)))
            QFAIL(qPrintable(QString("'%1' read as %2, not %3").arg(QString::fromStdString(text))
                                 .arg(read.value, 0, 'g', 17).arg(standard, 0, 'g', 17)));
    }
}

// A lower triangle with runs of tabs between or after its cells (a spreadsheet's empty columns),
// some longer than a line keeps: every reading gives each value from the place it names, or is
// refused; none gives a value or a place that the text does not hold.
void TestMatrix::readsALowerTriangleWholeOrRefusesIt()
{
    std::mt19937_64 random(20270105);
    int read = 0;
    for (int i = 0; i < propertyCases(2000); ++i) {
        const auto v = std::int64_t(2 + random() % 14);
        std::vector<double> values(std::size_t(v * v));
        std::string text;
        bool runs = false;
        // One case in four has a run of tabs inside a line, short or past the line's bound.
        const std::int64_t runLine = random() % 4 == 0 ? std::int64_t(random() % std::uint64_t(v)) : -1;
        for (std::int64_t r = 0; r < v; ++r) {
            const auto runBefore = std::int64_t(random() % std::uint64_t(r + 1));
            for (std::int64_t c = 0; c <= r; ++c) {
                const double value = r == c ? 1 : double(std::int64_t(random() % 1999) - 999) / 1000;
                values[std::size_t(r * v + c)] = values[std::size_t(c * v + r)] = value;
                if (c > 0)
                    text += '\t';
                if (r == runLine && c == runBefore) {
                    text += std::string(random() % 2 ? 1 + random() % 20 : 200 + random() % 3000, '\t');
                    runs = true;
                }
                text += formatMatrixValue(value);
            }
            if (random() % 8 == 0)
                text += std::string(1 + random() % 3000, '\t');
            text += '\n';
        }
        MatrixText matrix;
        try {
            matrix = readMatrixText(text, v, v, {}, {.spans = true, .lowerTriangle = true});
        } catch (const MatrixException &) {
            QVERIFY2(runs, text.c_str());
            continue;
        }
        ++read;
        QCOMPARE(matrix.values.size(), values.size());
        QCOMPARE(matrix.spans.size(), values.size());
        for (std::size_t cell = 0; cell < values.size(); ++cell) {
            const TextSpan span = matrix.spans[cell];
            QVERIFY(span.offset + span.length <= text.size());
            QCOMPARE(matrix.values[cell], values[cell]);
            QCOMPARE(readDecimalNumber(std::string_view(text).substr(span.offset, span.length)).value,
                     values[cell]);
        }
    }
    QVERIFY(read > propertyCases(2000) / 2);
}

void TestMatrix::printsRowsAndColumns()
{
    QCOMPARE(QString::fromStdString(Matrix(2, 2, ".5 -0\n1e3 2,25").Str()), "0.5\t0\n1000\t2.25");
}

QTEST_APPLESS_MAIN(TestMatrix)
#include "tst_matrix.moc"
