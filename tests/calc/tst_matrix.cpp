#include "calc/matrix.h"
#include "calc/number_format.h"
#include "fixtures/matrix_failure.h"

#include <QFile>
#include <QTest>

#include <limits>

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
    QFile file(QString(VARNEX_FIXTURES_DIR "/pastes/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture %s", name);
    return file.readAll();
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
    void emptyTextGivesZeros();
    void refusesBadDimensions_data();
    void refusesBadDimensions();
    void multiplies();
    void refusesProductsItCannotForm();
    void formatsValues_data();
    void formatsValues();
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
    QTest::newRow("mixed line ends") << 3 << 1 << QByteArray("1\r\n2\n3\r") << Values{1, 2, 3};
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

    const Matrix m(rows, columns, text.toStdString());
    QCOMPARE(m.rows(), rows);
    QCOMPARE(m.columns(), columns);
    QCOMPARE(valuesOf(m), values);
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
}

void TestMatrix::readsCopiedTables()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, text);
    QFETCH(Values, values);
    QFETCH(QStringList, labels);

    const Matrix m(rows, columns, text.toStdString());
    QCOMPARE(valuesOf(m), values);
    QStringList rowLabels;
    for (const std::string &label : m.rowLabels())
        rowLabels << QString::fromStdString(label);
    QCOMPARE(rowLabels, labels);
}

void TestMatrix::refusesTextItCannotReadExactly_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("failure");

    QTest::newRow("short line") << 15 << 5 << QByteArray("1 2 3 4 5\n1 2 3 4\n")
                                << "RowColumnMismatch: Expected 15 rows of 5 numbers; line 2 has 4.";
    QTest::newRow("long line") << 2 << 1 << QByteArray("1\n2 3\n")
                               << "RowColumnMismatch: Expected 2 rows of 1 number; line 2 has 2.";
    QTest::newRow("CR LF is one line end") << 2 << 2 << QByteArray("1 2\r\n3\r\n")
                                           << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 2 has 1.";
    QTest::newRow("lines counted with blanks") << 2 << 2 << QByteArray("\n1 2\n\n3\n")
                                               << "RowColumnMismatch: Expected 2 rows of 2 numbers; line 4 has 1.";
    QTest::newRow("too few rows") << 3 << 1 << QByteArray("1\n2\n")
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
    QTest::newRow("SPSS, a footnote with a number")
        << 4 << 3 << paste("spss_footnote.txt")
        << "RowColumnMismatch: Expected 4 rows of 3 numbers; the text has 5 (row 5 is line 8).";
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
    QTest::newRow("point alone") << 1 << 2 << QByteArray("1 .")
                                 << "BadEntryNumber: Entry 2 of line 1 (\".\") is not a number.";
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

void TestMatrix::printsRowsAndColumns()
{
    QCOMPARE(QString::fromStdString(Matrix(2, 2, ".5 -0\n1e3 2,25").Str()), "0.5\t0\r\n1000\t2.25");
}

QTEST_APPLESS_MAIN(TestMatrix)
#include "tst_matrix.moc"
