#include "fixtures/schmid_leiman_example.h"
#include "fixtures/worked_example.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestVarnexCalc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exitsWithItsStatuses_data();
    void exitsWithItsStatuses();
    void printsTheSchmidLeimanTable_data();
    void printsTheSchmidLeimanTable();
    void namesVariablesByTheirLabels();
    void analysesACorrelationMatrix_data();
    void analysesACorrelationMatrix();
    void writesTheRotatedPatternWithEveryDigit();
    void auditsAPublishedTable();
    void solutionSaysWhereItsLoadingsCameFrom();
    void writesTheReportWholeOrNotAtAll_data();
    void writesTheReportWholeOrNotAtAll();
    void neverReplacesAnInput_data();
    void neverReplacesAnInput();
    void neverWritesOverItsInput_data();
    void neverWritesOverItsInput();
    void writesTheReportWhereTheUserPointed();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void writesItsOutputsAllOrNone_data();
    void writesItsOutputsAllOrNone();
    void reportsFailedReadsAndWrites_data();
    void reportsFailedReadsAndWrites();
    void readerThatStopsEarlyIsAWriteError_data();
    void readerThatStopsEarlyIsAWriteError();

private:
    // Runs the program in the test's folder; its exit status, standard output and error.
    std::tuple<int, QByteArray, QByteArray> run(const QStringList &arguments, const QByteArray &input = {});

    QTemporaryDir m_dir;
};

void TestVarnexCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const auto write = [this](const QString &name, const QByteArray &content) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("pattern.txt", kExamplePattern);
    write("loadings.txt", kExampleLoadings);
    write("short.txt", ".85\n.79\n");
    // A second column of second-order loadings: .1 to .5.
    write("two_loadings.txt", ".85 .1\n.79 .2\n1.00 .3\n.85 .4\n.55 .5\n");
    write("loading_above_one.txt", ".85\n.79\n1.2\n.85\n.55\n");
    write("large.txt", QByteArray((16 << 20) + 1, '1'));
    // The worked example's loadings, then blanks to exactly 16 MiB: at the limit, and read.
    write("limit.txt", QByteArray(kExampleLoadings) + QByteArray((16 << 20) - int(strlen(kExampleLoadings)), ' '));
    write("two.txt", ".9 .8");
    // Correlations that loadings .9, .8 and .7 imply; a pattern that shows the loadings back.
    write("phi.txt", "     F1   F2   F3\nF1 1.00\nF2 0.72 1.00\nF3 0.63 0.56 1.00\n");
    write("phi_negative.txt", "1 .5 .4\n.5 1 -.3\n.4 -.3 1\n");
    write("phi_asymmetric.txt", "1 .5 .4\n.52 1 .3\n.4 .3 1\n");
    write("identity.txt", "1 0 0\n0 1 0\n0 0 1\n.5 .5 0\n");
    QFile thurstone(VARNEX_FIXTURES_DIR "/correlations/thurstone.txt");
    QVERIFY(thurstone.open(QIODevice::ReadOnly));
    const QByteArray correlations = thurstone.readAll();
    write("thurstone.txt", correlations);
    // Row 3, column 2 of Thurstone's matrix, 0.779, printed as 1.779; its mirror left as it was.
    const qsizetype row3 = correlations.indexOf("Sent.Completion", correlations.indexOf('\n'));
    write("thurstone_bad.txt", QByteArray(correlations).replace(correlations.indexOf("0.779", row3), 5, "1.779"));
    // Harman's 24 tests and the pattern and Phi psych printed of them, one cell altered in a copy.
    for (const auto &[name, fixture] : {std::pair{"harman74.txt", "harman74.txt"},
                                        std::pair{"paper.txt", "audit/harman74.4.pa-promax.d2.pattern.txt"},
                                        std::pair{"paper_phi.txt", "audit/harman74.4.pa-promax.d2.phi.txt"},
                                        std::pair{"paper_altered.txt", "audit/harman74.4.pa-promax.d2.altered.pattern.txt"}}) {
        QFile file(QStringLiteral(VARNEX_FIXTURES_DIR "/correlations/") + fixture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        write(name, file.readAll());
    }
    write("empty.txt", "");
    // 99 uncorrelated variables, the largest matrix, and a pattern of them.
    QByteArray identity, pattern99;
    for (int i = 0; i < 99; ++i) {
        for (int j = 0; j < 99; ++j)
            identity += (j ? " " : "") + QByteArray(i == j ? "1" : "0");
        identity += '\n';
        pattern99 += QByteArray("0 0 0 0 0 0 0 0 0 0\n").replace(2 * (i % 10), 1, ".5");
    }
    write("identity99.txt", identity);
    write("pattern99.txt", pattern99);
}

std::tuple<int, QByteArray, QByteArray> TestVarnexCalc::run(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(VARNEX_CALC_PATH, arguments);
    if (!process.waitForStarted())
        return {-1, {}, {}};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, {}};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestVarnexCalc::exitsWithItsStatuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error"); // the start of standard error

    const QByteArray result = QByteArray(kExampleResult).replace("\r\n", "\n");
    const QStringList example{"--variables", "15", "--factors", "5", "--pattern", "pattern.txt", "--loadings",
                              "loadings.txt"};
    QTest::newRow("worked example") << example << QByteArray() << 0 << result << QByteArray();
    QTest::newRow("equals form, pattern on standard input")
        << QStringList{"--variables=15", "--factors=5", "--pattern=-", "--loadings=loadings.txt"}
        << QByteArray(kExamplePattern) << 0 << result << QByteArray();
    QTest::newRow("h2 u2 com set aside, said on standard error")
        << QStringList{"--variables", "4", "--factors", "2", "--pattern", "-", "--loadings", "two.txt"}
        << QByteArray("   MR1 MR2 h2 u2 com\nV1 .5 .3 .34 .66 1.2\nV2 .4 .2 .2 .8 1.1\nV3 .1 .1 .0 .9 1\nV4 0 1 1 0 1\n")
        << 0 << QByteArray("0.69\n0.52\n0.17\n0.8\n")
        << QByteArray("varnex-calc: standard input: The columns h2, u2 and com (line 1) were set aside: they hold no "
                      "loadings.\n");
    const QStringList fromPhi{"--variables", "4", "--factors", "3", "--pattern", "identity.txt"};
    QTest::newRow("loadings from the factor correlations")
        << (fromPhi + QStringList{"--factor-correlations", "phi.txt"}) << QByteArray() << 0
        << QByteArray("0.9\n0.8\n0.7\n0.85\n")
        << QByteArray("varnex-calc: The second-order loadings were estimated from the factor correlations (minres): "
                      "the root mean square of the residuals is ");
    QTest::newRow("by maximum likelihood") << (fromPhi + QStringList{"--factor-correlations", "phi.txt", "--method", "ml"})
                                           << QByteArray() << 0 << QByteArray("0.9\n0.8\n0.7\n0.85\n")
                                           << QByteArray("varnex-calc: The second-order loadings were estimated from "
                                                         "the factor correlations (maximum likelihood)");
    QTest::newRow("factor correlations that no factor fits")
        << (fromPhi + QStringList{"--factor-correlations", "phi_negative.txt"}) << QByteArray() << 1 << QByteArray()
        << QByteArray("varnex-calc: The three factors' correlations have no one second-order factor");
    QTest::newRow("no correlation matrix")
        << (fromPhi + QStringList{"--factor-correlations", "phi_asymmetric.txt"}) << QByteArray() << 2 << QByteArray()
        << QByteArray("varnex-calc: phi_asymmetric.txt: The factor correlations are not symmetric");
    QTest::newRow("loadings and factor correlations")
        << (fromPhi + QStringList{"--factor-correlations", "phi.txt", "--loadings", "loadings.txt"}) << QByteArray() << 64
        << QByteArray() << QByteArray("varnex-calc: give either '--loadings' or '--factor-correlations', one of the two");
    QTest::newRow("neither") << fromPhi << QByteArray() << 64 << QByteArray()
                             << QByteArray("varnex-calc: give either '--loadings' or '--factor-correlations'");
    QTest::newRow("an unknown method") << (fromPhi + QStringList{"--factor-correlations", "phi.txt", "--method", "pa"})
                                       << QByteArray() << 64 << QByteArray()
                                       << QByteArray("varnex-calc: option '--method' takes minres or ml, not 'pa'");
    QTest::newRow("a method without factor correlations")
        << (fromPhi + QStringList{"--loadings", "two.txt", "--method", "ml"}) << QByteArray() << 64 << QByteArray()
        << QByteArray("varnex-calc: option '--method' applies to '--factor-correlations' and '--correlations' only");
    QTest::newRow("several second-order factors from factor correlations")
        << (fromPhi + QStringList{"--factor-correlations", "phi.txt", "--second-order", "1"}) << QByteArray() << 64
        << QByteArray() << QByteArray("varnex-calc: option '--second-order' does not combine with");
    QTest::newRow("stop message") << QStringList{"--variables", "3", "--factors", "5", "--pattern", "pattern.txt",
                                                 "--loadings", "loadings.txt"}
                                  << QByteArray() << 1 << QByteArray() << QByteArray("varnex-calc: --variables must range from 4 to 99, not 3\n");
    QTest::newRow("matrix failure") << QStringList{"--variables", "15", "--factors", "5", "--pattern", "pattern.txt",
                                                   "--loadings", "short.txt"}
                                    << QByteArray() << 2 << QByteArray()
                                    << QByteArray("varnex-calc: short.txt: Expected 5 rows of 1 number; the text has 2.\n");
    QTest::newRow("missing option") << QStringList{"--variables", "15"} << QByteArray() << 64 << QByteArray()
                                    << QByteArray("varnex-calc: option '--factors' is missing");
    QTest::newRow("unknown option") << (QStringList{"--rows", "15"} + example) << QByteArray() << 64 << QByteArray()
                                    << QByteArray("varnex-calc: unknown option '--rows'");
    QTest::newRow("value missing") << QStringList{"--variables"} << QByteArray() << 64 << QByteArray()
                                   << QByteArray("varnex-calc: option '--variables' needs a value");
    QTest::newRow("both on standard input")
        << QStringList{"--variables", "15", "--factors", "5", "--pattern", "-", "--loadings", "-"} << QByteArray()
        << 64 << QByteArray() << QByteArray("varnex-calc: only one of the two matrices can come from standard input");
    QTest::newRow("failure on standard input names it")
        << QStringList{"--variables", "4", "--factors", "2", "--pattern", "-", "--loadings", "loadings.txt"}
        << QByteArray("1 2\n3 4\n5 6\n7 x\n") << 2 << QByteArray()
        << QByteArray("varnex-calc: standard input: Entry 2 of line 4 (\"x\") is not a number.\n");
    QTest::newRow("unreadable file") << QStringList{"--variables", "15", "--factors", "5", "--pattern", "absent.txt",
                                                    "--loadings", "loadings.txt"}
                                     << QByteArray() << 66 << QByteArray()
                                     << QByteArray("varnex-calc: cannot read 'absent.txt': No such file or directory\n");
    QTest::newRow("a line end in a file's name, shown")
        << QStringList{"--variables", "15", "--factors", "5", "--pattern", "absent\nvarnex-calc: read.txt",
                       "--loadings", "loadings.txt"}
        << QByteArray() << 66 << QByteArray()
        << QByteArray("varnex-calc: cannot read 'absentU+000Avarnex-calc: read.txt': No such file or directory\n");
    QTest::newRow("directory") << QStringList{"--variables", "15", "--factors", "5", "--pattern", ".",
                                              "--loadings", "loadings.txt"}
                               << QByteArray() << 66 << QByteArray()
                               << QByteArray("varnex-calc: cannot read '.': Is a directory\n");
    QTest::newRow("endless device") << QStringList{"--variables", "15", "--factors", "5", "--pattern", "/dev/zero",
                                                   "--loadings", "loadings.txt"}
                                    << QByteArray() << 2 << QByteArray()
                                    << QByteArray("varnex-calc: '/dev/zero' is too large for a matrix text: it holds "
                                                  "more than the 16777216 bytes (16 MiB) that a matrix text may hold.\n");
    QTest::newRow("file over the limit") << QStringList{"--variables", "15", "--factors", "5", "--pattern",
                                                        "large.txt", "--loadings", "loadings.txt"}
                                         << QByteArray() << 2 << QByteArray()
                                         << QByteArray("varnex-calc: 'large.txt' is too large for a matrix text: it "
                                                       "holds 16777217 bytes, and a matrix text may hold at most "
                                                       "16777216 bytes (16 MiB).\n");
    QTest::newRow("file at the limit") << QStringList{"--variables", "15", "--factors", "5", "--pattern",
                                                      "pattern.txt", "--loadings", "limit.txt"}
                                       << QByteArray() << 0 << result << QByteArray();
    QTest::newRow("standard input over the limit")
        << QStringList{"--variables", "15", "--factors", "5", "--pattern", "-", "--loadings", "loadings.txt"}
        << QByteArray((16 << 20) + 1, '1') << 2 << QByteArray()
        << QByteArray("varnex-calc: standard input is too large for a matrix text: it holds more than the 16777216 "
                      "bytes (16 MiB) that a matrix text may hold.\n");
    QTest::newRow("counts are checked before any file is read")
        << QStringList{"--variables", "0", "--factors", "5", "--pattern", "/dev/zero", "--loadings", "absent.txt"}
        << QByteArray() << 1 << QByteArray() << QByteArray("varnex-calc: --variables must range from 4 to 99, not 0\n");

    // The second column by hand: .83 * .1 = .083, ..., .3 * .2 + .45 * .3 = .195, ..., .31 * .2 + .51 * .5 = .317.
    const QByteArray secondColumn[] = {"0.083", "0.089", "0.075", "0.084", "0.074", "0.168", "0.177", "0.195",
                                       "0.115", "0.26",  "0.296", "0.237", "0.405", "0.317", "0.24"};
    QByteArray twoColumns;
    const QList<QByteArray> firstColumn = result.split('\n');
    for (int i = 0; i < 15; ++i)
        twoColumns += firstColumn[i] + '\t' + secondColumn[i] + '\n';
    QTest::newRow("two second-order factors")
        << (QStringList{"--second-order", "2", "--variables", "15", "--factors", "5", "--pattern", "pattern.txt",
                        "--loadings", "two_loadings.txt"})
        << QByteArray() << 0 << twoColumns << QByteArray();
    QTest::newRow("second-order 1 as before") << (example + QStringList{"--second-order=1"}) << QByteArray() << 0
                                              << result << QByteArray();
    QTest::newRow("more second-order than first-order factors")
        << (example + QStringList{"--second-order", "6"}) << QByteArray() << 1 << QByteArray()
        << QByteArray("varnex-calc: --second-order must range from 1 to the number of first-order factors (--factors)\n");
    QTest::newRow("second-order loadings one column short")
        << (example + QStringList{"--second-order", "2"}) << QByteArray() << 2 << QByteArray()
        << QByteArray("varnex-calc: loadings.txt: Expected 5 rows of 2 numbers; line 1 has 1.\n");
    for (const char *count : {"5abc", "5 7", "5,9", "5.9", "+5", "-5", " 5", ""}) {
        QTest::addRow("variables '%s'", count)
            << QStringList{"--variables", count, "--factors", "5", "--pattern", "pattern.txt", "--loadings",
                           "loadings.txt"}
            << QByteArray() << 64 << QByteArray()
            << "varnex-calc: option '--variables' needs a whole number, not '" + QByteArray(count) + "'";
    }
    QTest::newRow("factors 2.9") << QStringList{"--variables", "15", "--factors", "2.9", "--pattern", "pattern.txt",
                                                "--loadings", "loadings.txt"}
                                 << QByteArray() << 64 << QByteArray()
                                 << QByteArray("varnex-calc: option '--factors' needs a whole number, not '2.9'");
    QTest::newRow("leading zeros are digits") << QStringList{"--variables", "015", "--factors", "05", "--pattern",
                                                             "pattern.txt", "--loadings", "loadings.txt"}
                                              << QByteArray() << 0 << result << QByteArray();
    QTest::newRow("second-order negative")
        << (example + QStringList{"--second-order", "-1"}) << QByteArray() << 64 << QByteArray()
        << QByteArray("varnex-calc: option '--second-order' needs a whole number, not '-1'");
    QTest::newRow("second-order not a number")
        << (example + QStringList{"--second-order", "two"}) << QByteArray() << 64 << QByteArray()
        << QByteArray("varnex-calc: option '--second-order' needs a whole number, not 'two'");
    QTest::newRow("Schmid-Leiman with two second-order factors")
        << (example + QStringList{"--schmid-leiman", "--second-order", "2"}) << QByteArray() << 64 << QByteArray()
        << QByteArray("varnex-calc: the Schmid-Leiman solution needs one second-order factor (--second-order 1)");
    QTest::newRow("a report with two second-order factors")
        << (example + QStringList{"--report", "r.html", "--second-order", "2"}) << QByteArray() << 64 << QByteArray()
        << QByteArray("varnex-calc: the Schmid-Leiman solution needs one second-order factor (--second-order 1)");
    QTest::newRow("second-order beyond any number")
        << (example + QStringList{"--second-order", "99999999999999999999"}) << QByteArray() << 1 << QByteArray()
        << QByteArray("varnex-calc: --second-order must range from 1 to the number of first-order factors (--factors)\n");
    QTest::newRow("csv alone") << (example + QStringList{"--csv"}) << QByteArray() << 64 << QByteArray()
                               << QByteArray("varnex-calc: option '--csv' applies to the Schmid-Leiman solution only");
    QTest::newRow("flag with a value") << (example + QStringList{"--schmid-leiman=yes"}) << QByteArray() << 64
                                       << QByteArray()
                                       << QByteArray("varnex-calc: option '--schmid-leiman' takes no value");
    QTest::newRow("Schmid-Leiman, loading above 1")
        << (QStringList{"--schmid-leiman", "--variables", "15", "--factors", "5", "--pattern", "pattern.txt",
                        "--loadings", "loading_above_one.txt"})
        << QByteArray() << 1 << QByteArray()
        << QByteArray("varnex-calc: The second-order loading of first-order factor 3 (row 3 of the loadings) is 1.2; a loading "
                      "must lie between -1 and 1.\n");
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << QByteArray("varnex-calc 2.0\n")
                             << QByteArray();
}

void TestVarnexCalc::exitsWithItsStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);

    const auto [actualStatus, actualOutput, actualError] = run(arguments, input);
    QCOMPARE(actualOutput, output);
    QCOMPARE(actualError.left(error.size()), error);
    QCOMPARE(actualStatus, status);
    // Every message names the program; a usage error is one line and where to look, not the help.
    for (const QByteArray &line : actualError.split('\n'))
        QVERIFY2(line.isEmpty() || line.startsWith("varnex-calc: ") || line.startsWith("Try "), line.constData());
    if (status == 64)
        QVERIFY2(actualError.count('\n') == 2 && actualError.endsWith("Try 'varnex-calc --help' for more information.\n"),
                 actualError.constData());
}

void TestVarnexCalc::printsTheSchmidLeimanTable_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("tab-separated") << QStringList() << QChar('\t');
    QTest::newRow("CSV") << QStringList{"--csv"} << QChar(',');
}

void TestVarnexCalc::printsTheSchmidLeimanTable()
{
    QFETCH(QStringList, format);
    QFETCH(QChar, separator);

    const auto [status, output, error] =
        run(QStringList{"--variables", "15", "--factors", "5", "--pattern", "-", "--loadings", "loadings.txt",
                        "--schmid-leiman"}
                + format,
            kExamplePattern);
    QCOMPARE(error, QByteArray());
    QCOMPARE(status, 0);
    QVERIFY(!output.contains('\r'));
    compareTables(QString::fromUtf8(output), expectedSchmidLeimanTable(separator), separator);
}

// Rows that begin with labels name the variables of the Schmid-Leiman table; in CSV a label with a
// comma is quoted.
void TestVarnexCalc::analysesACorrelationMatrix_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output"); // how it starts, within its first line
    QTest::addColumn<QByteArray>("error");  // a line of standard error

    const QStringList thurstone{"--correlations", "thurstone.txt", "--factors", "3"};
    QTest::newRow("the influences of the second-order factor")
        << thurstone << 0 << QByteArray("0.70277745440956")
        << QByteArray("varnex-calc: The second-order loadings were estimated from the factor correlations (minres)");
    QTest::newRow("the search said") << thurstone << 0 << QByteArray("0.70277745440956")
                                     << QByteArray("varnex-calc: oblimin (gamma 0, Kaiser normalisation): 101 starts "
                                                   "(the identity and 100 random, seed 1), 101 converged");
    QTest::newRow("the identity alone") << (thurstone + QStringList{"--starts", "0"}) << 0 << QByteArray("0.70277745440956")
                                        << QByteArray("varnex-calc: oblimin (gamma 0, Kaiser normalisation): 1 start "
                                                      "(the identity), 1 converged");
    QTest::newRow("the Schmid-Leiman solution, named by the matrix's labels")
        << (thurstone + QStringList{"--schmid-leiman"}) << 0 << QByteArray("Variable\tg\tF1*\tF2*\tF3*\th2\tu2\tp2\tFactor")
        << QByteArray();
    QTest::newRow("an orthogonal rotation prints the pattern")
        << (thurstone + QStringList{"--rotation", "varimax"}) << 0
        << QByteArray("0.8291211024208538\t0.2473672958136065\t0.26242297320945696")
        << QByteArray("varnex-calc: The factors of an orthogonal rotation (or none) do not correlate, so there is no "
                      "second-order factor to follow.");
    QTest::newRow("an orthogonal rotation has no Schmid-Leiman solution")
        << (thurstone + QStringList{"--rotation", "none", "--schmid-leiman"}) << 1 << QByteArray()
        << QByteArray("varnex-calc: The factors of an orthogonal rotation");
    QTest::newRow("the chi-square with N")
        << (thurstone + QStringList{"--extraction", "ml", "--observations", "213", "--rotation", "promax"}) << 0
        << QByteArray("0.") << QByteArray("varnex-calc: Maximum likelihood converged after");
    QTest::newRow("the number of factors suggested")
        << QStringList{"--correlations", "thurstone.txt", "--suggest-factors", "--observations", "213"} << 0
        << QByteArray("Factor\tEigenvalue\tRandom 95%\tAverage partial")
        << QByteArray("varnex-calc: Velicer's MAP suggests 3 factors");
    // Refused, the cell or the option named, nothing on standard output.
    QTest::newRow("a correlation beyond 1") << QStringList{"--correlations", "thurstone_bad.txt", "--factors", "3"} << 2
                                            << QByteArray()
                                            << QByteArray("varnex-calc: thurstone_bad.txt: The correlation matrix's row 3, "
                                                          "column 2 (Sent.Completion and Vocabulary) is 1.779");
    QTest::newRow("as many factors as variables") << QStringList{"--correlations", "thurstone.txt", "--factors", "9"}
                                                  << 1 << QByteArray()
                                                  << QByteArray("varnex-calc: 9 factors cannot be extracted from 9 variables");
    QTest::newRow("variables that disagree") << (thurstone + QStringList{"--variables", "10"}) << 2 << QByteArray()
                                             << QByteArray("varnex-calc: thurstone.txt: The correlation matrix has 9 "
                                                           "variables, not 10.");
    QTest::newRow("fewer observations than variables") << (thurstone + QStringList{"--observations", "9"}) << 1
                                                       << QByteArray()
                                                       << QByteArray("varnex-calc: --observations must range from 10");
    QTest::newRow("no observations") << (thurstone + QStringList{"--observations", "0"}) << 1 << QByteArray()
                                     << QByteArray("varnex-calc: --observations must range from 10");
    QTest::newRow("a billion observations, parallel analysis")
        << QStringList{"--correlations", "thurstone.txt", "--suggest-factors", "--observations", "1000000000"} << 0
        << QByteArray("Factor\tEigenvalue\tRandom 95%\tAverage partial")
        << QByteArray("varnex-calc: Parallel analysis suggests 3 factors");
    QTest::newRow("starts beyond their range") << (thurstone + QStringList{"--starts", "100001"}) << 1 << QByteArray()
                                               << QByteArray("varnex-calc: --starts must range from 0 to 100000, not 100001\n");
    QTest::newRow("starts beyond any number")
        << (thurstone + QStringList{"--starts", "99999999999999999999999"}) << 1 << QByteArray()
        << QByteArray("varnex-calc: --starts must range from 0 to 100000, not 99999999999999999999999\n");
    QTest::newRow("the largest seed") << (thurstone + QStringList{"--starts", "3", "--seed", "18446744073709551615"})
                                      << 0 << QByteArray("0.70277745440956")
                                      << QByteArray("random, seed 18446744073709551615)");
    QTest::newRow("a seed beyond 64 bits")
        << (thurstone + QStringList{"--seed", "18446744073709551616"}) << 64 << QByteArray()
        << QByteArray("varnex-calc: option '--seed' takes a whole number from 0 to 18446744073709551615, not "
                      "'18446744073709551616'");
    // The largest matrix with the most factors: refused where the run would take far too long.
    const QStringList largest{"--correlations", "identity99.txt", "--factors", "10"};
    QTest::newRow("starts that would take too long")
        << (largest + QStringList{"--starts", "100000"}) << 1 << QByteArray()
        << QByteArray("varnex-calc: 100000 random starts of each rotation for 99 variables and 10 factors would take "
                      "some 17 minutes, longer than a run may (5 minutes): give at most 30243.\n");
    QTest::newRow("redrawings that would take too long")
        << (largest + QStringList{"--audit", "pattern99.txt", "--perturb", "100000"}) << 1 << QByteArray()
        << QByteArray("varnex-calc: 100000 redrawings of the matrix for 99 variables and 10 factors would take some "
                      "19 hours, longer than a run may (5 minutes): give at most 423.\n");
    QTest::newRow("an audit's starts that would take too long")
        << (largest + QStringList{"--audit", "pattern99.txt", "--starts", "100000", "--perturb", "0"}) << 1
        << QByteArray()
        << QByteArray("varnex-calc: 100000 random starts of each rotation for 99 variables and 10 factors would take "
                      "some 6 hours, longer than a run may (5 minutes): give at most 1502.\n");
    QTest::newRow("correlated factors that no second-order factor fits")
        << QStringList{"--correlations", "harman74.txt", "--factors", "3", "--gamma", "-100", "--starts", "5"} << 1
        << QByteArray() << QByteArray("varnex-calc: The three factors' correlations have no one second-order factor");
    QTest::newRow("observations not in digits") << (thurstone + QStringList{"--observations", "2e3"}) << 64
                                                << QByteArray()
                                                << QByteArray("varnex-calc: option '--observations' needs a whole number");
    QTest::newRow("a rotation unknown") << (thurstone + QStringList{"--rotation", "oblique"}) << 64 << QByteArray()
                                        << QByteArray("varnex-calc: option '--rotation' takes oblimin, quartimin, "
                                                      "geomin, promax, varimax or none, not 'oblique'");
    QTest::newRow("gamma for geomin") << (thurstone + QStringList{"--rotation", "geomin", "--gamma", "1"}) << 64
                                      << QByteArray()
                                      << QByteArray("varnex-calc: option '--gamma' applies to '--rotation oblimin' only");
    QTest::newRow("a pattern beside the correlations")
        << (thurstone + QStringList{"--pattern", "pattern.txt"}) << 64 << QByteArray()
        << QByteArray("varnex-calc: option '--pattern' does not combine with '--correlations'");
    QTest::newRow("an analysis option without correlations")
        << QStringList{"--variables", "15", "--factors", "5", "--pattern", "pattern.txt", "--loadings", "loadings.txt",
                       "--rotation", "varimax"}
        << 64 << QByteArray() << QByteArray("varnex-calc: option '--rotation' applies to '--correlations' only");
    QTest::newRow("no correlations file") << QStringList{"--correlations", "none.txt", "--factors", "3"} << 66
                                          << QByteArray() << QByteArray("varnex-calc: cannot read 'none.txt'");

    const QStringList audit{"--correlations", "harman74.txt", "--factors", "4", "--audit", "paper.txt", "--starts", "2"};
    QTest::newRow("an audit's ranking")
        << (audit + QStringList{"--perturb", "0"}) << 0
        << QByteArray("extraction\trotation\tsettings\tminimum\tmax_difference\trms_difference\tcells_beyond_rounding")
        << QByteArray();
    QTest::newRow("an audit of an empty table") << QStringList{"--correlations", "harman74.txt", "--factors", "4",
                                                               "--audit", "empty.txt"}
                                                << 1 << QByteArray()
                                                << QByteArray("varnex-calc: the pattern file 'empty.txt' holds no data");
    QTest::newRow("an audit of a table of another shape")
        << QStringList{"--correlations", "harman74.txt", "--factors", "3", "--audit", "paper.txt"} << 2 << QByteArray()
        << QByteArray("varnex-calc: paper.txt: ");
    QTest::newRow("Phi without the pattern") << (thurstone + QStringList{"--audit-phi", "phi.txt"}) << 64 << QByteArray()
                                             << QByteArray("varnex-calc: option '--audit-phi' applies to '--audit' only");
    QTest::newRow("an audit chooses its rotations")
        << (audit + QStringList{"--rotation", "varimax"}) << 64 << QByteArray()
        << QByteArray("varnex-calc: option '--rotation' does not combine with '--audit'");
    QTest::newRow("redrawings beyond their range")
        << (audit + QStringList{"--perturb", "100001"}) << 1 << QByteArray()
        << QByteArray("varnex-calc: --perturb must range from 0 to 100000, not 100001\n");
    QTest::newRow("redrawings not in digits") << (audit + QStringList{"--perturb", "many"}) << 64 << QByteArray()
                                              << QByteArray("varnex-calc: option '--perturb' needs a whole number");
}

// The ranking, then the verdict naming the cell altered; after an empty line, the redrawn
// intervals beside the point values.
void TestVarnexCalc::auditsAPublishedTable()
{
    const auto [status, output, error] =
        run({"--correlations", "harman74.txt", "--factors", "4", "--audit", "paper_altered.txt", "--audit-phi",
             "paper_phi.txt", "--starts", "2", "--perturb", "10"},
            {});
    QCOMPARE(status, 0);
    const QList<QByteArray> blocks = output.split('\n');
    const qsizetype empty = blocks.indexOf(QByteArray());
    QVERIFY(empty > 2);
    QVERIFY2(blocks[1].startsWith("paf stopped\tpromax\tpower 4, normalized target"), blocks[1].constData());
    QVERIFY2(blocks[1].endsWith("\t1"), blocks[1].constData());
    QVERIFY2(blocks[empty - 1].startsWith("No convention reproduces the table within its rounding; the closest is "
                                          "paf stopped with promax")
                 && blocks[empty - 1].contains("row WordMeaning, column 2 of the pattern: printed 0.03"),
             blocks[empty - 1].constData());
    QCOMPARE(blocks[empty + 1], QByteArray("quantity\tpoint\tp2.5\tp97.5"));
    QVERIFY2(blocks[empty + 2].startsWith("omega hierarchical\t0.7"), blocks[empty + 2].constData());
    QVERIFY2(error.contains("varnex-calc: The correlation matrix was redrawn 10 times"), error.constData());

    // The report highlights that one cell, and marks no convention as reproducing the table.
    const auto [reportStatus, reportOutput, reportError] =
        run({"--correlations", "harman74.txt", "--factors", "4", "--audit", "paper_altered.txt", "--starts", "2",
             "--perturb", "0", "--report", "-"},
            {});
    QCOMPARE(reportStatus, 0);
    QCOMPARE(reportOutput.count("<td class=\"differs\""), 1);
    QVERIFY(reportOutput.contains("<td>WordMeaning</td><td>0.89</td><td class=\"differs\" title=\"reproduced -0.02"));
    QVERIFY(!reportOutput.contains("<tr class=\"reproduces\">"));
}

void TestVarnexCalc::analysesACorrelationMatrix()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);

    const auto [actualStatus, actualOutput, actualError] = run(arguments, {});
    QCOMPARE(actualStatus, status);
    QVERIFY2(actualOutput.startsWith(output) && (output.isEmpty() || !output.contains('\n')), actualOutput.constData());
    QVERIFY2(output.size() || actualOutput.isEmpty() || status == 0, "something on standard output");
    QVERIFY2(error.isEmpty() || actualError.contains(error), actualError.constData());
}

// The pattern and Phi written as the tight optimum an independent script computed (every digit
// written; both in the canonical order and signs).
void TestVarnexCalc::writesTheRotatedPatternWithEveryDigit()
{
    const auto [status, output, error] =
        run({"--correlations", "thurstone.txt", "--factors", "3", "--pattern-out", "p.txt", "--phi-out", "phi-out.txt"},
            {});
    QCOMPARE(status, 0);
    QFile expectedFile(VARNEX_FIXTURES_DIR "/correlations/thurstone.3.minres.oblimin.expected");
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> expected = expectedFile.readAll().split('\n');
    const auto numbersAfter = [&expected](const QByteArray &heading, int rows) {
        QList<double> numbers;
        for (int line = int(expected.indexOf(heading)) + 1; rows-- > 0; ++line)
            for (const QByteArray &word : expected[line].split(' '))
                numbers << word.toDouble();
        return numbers;
    };
    const auto numbersIn = [this](const QString &name) {
        QFile file(m_dir.filePath(name));
        QList<double> numbers;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &word : file.readAll().simplified().split(' '))
                numbers << word.toDouble();
        return numbers;
    };
    for (const auto &[name, heading, rows] : {std::tuple{"p.txt", "pattern", 9}, std::tuple{"phi-out.txt", "phi", 3}}) {
        const QList<double> ours = numbersIn(name);
        const QList<double> theirs = numbersAfter(heading, rows);
        QCOMPARE(ours.size(), theirs.size());
        for (qsizetype i = 0; i < ours.size(); ++i)
            QVERIFY2(std::abs(ours[i] - theirs[i]) < 1e-9, name);
    }
}

void TestVarnexCalc::namesVariablesByTheirLabels()
{
    const QByteArray pattern = "Pattern Matrix\r\n\tFactor\t\r\n\t1\t2\r\nItem 1\t.8\t.0\r\nq2, reversed\t.7\t.0\r\n"
                               "Item 3\t.0\t.6\r\nItem 4\t.0\t.5\r\n";
    const auto [status, output, error] =
        run({"--variables", "4", "--factors", "2", "--pattern", "-", "--loadings", "two.txt", "--schmid-leiman", "--csv"},
            pattern);
    QCOMPARE(error, QByteArray());
    QCOMPARE(status, 0);
    QStringList names;
    for (const QByteArray &line : output.split('\n').mid(1, 4))
        names << QString::fromUtf8(line.left(line.indexOf(",0."))); // the cell before g
    QCOMPARE(names, (QStringList{"Item 1", "\"q2, reversed\"", "Item 3", "Item 4"}));
}

void TestVarnexCalc::solutionSaysWhereItsLoadingsCameFrom()
{
    const QStringList arguments{"--variables", "4", "--factors", "3", "--pattern", "identity.txt",
                                "--factor-correlations", "phi.txt", "--schmid-leiman"};
    const auto [status, output, error] = run(arguments);
    QCOMPARE(status, 0);
    QVERIFY2(output.contains("\n\nNote: The second-order loadings were estimated from the factor correlations (minres)"),
             output.constData());
    const auto [reportStatus, report, reportError] = run(arguments.mid(0, 8) + QStringList{"--report", "-"});
    QCOMPARE(reportStatus, 0);
    QVERIFY(report.contains("phi.txt (factor correlations)</h3>"));
    QVERIFY(report.contains("estimated from the factor correlations (minres)"));
}

void TestVarnexCalc::neverReplacesAnInput_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("input");

    QTest::newRow("the pattern file") << "pattern.txt" << "pattern.txt";
    QTest::newRow("by another path") << "./pattern.txt" << "pattern.txt";
    QTest::newRow("through a symbolic link") << "link-to-pattern.txt" << "pattern.txt";
    QTest::newRow("the loadings file") << "loadings.txt" << "loadings.txt";
}

void TestVarnexCalc::neverReplacesAnInput()
{
    QFETCH(QString, report);
    QFETCH(QString, input);

    QFile::remove(m_dir.filePath("link-to-pattern.txt"));
    QVERIFY(QFile::link("pattern.txt", m_dir.filePath("link-to-pattern.txt")));
    const auto [status, output, error] = run({"--variables", "15", "--factors", "5", "--pattern", "pattern.txt",
                                              "--loadings", "loadings.txt", "--report", report});
    QCOMPARE(status, 64);
    QCOMPARE(error.left(error.indexOf('\n') + 1),
             "varnex-calc: option '--report' names the input file '" + input.toUtf8() + "'\n");
    QFile file(m_dir.filePath(input));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(input == "pattern.txt" ? kExamplePattern : kExampleLoadings));
}

void TestVarnexCalc::neverWritesOverItsInput_data()
{
    QTest::addColumn<QString>("command"); // "$0" is the program, run by the shell
    QTest::addColumn<QByteArray>("error");

    const QString example = "\"$0\" --variables 15 --factors 5 --loadings loadings.txt ";
    QTest::newRow("report over standard input's file")
        << example + "--pattern - --report pattern.txt < pattern.txt"
        << QByteArray("varnex-calc: option '--report' names standard input's file\n");
    QTest::newRow("report to standard output, opened on the input")
        << example + "--pattern pattern.txt --report - >> pattern.txt"
        << QByteArray("varnex-calc: standard output is the input file 'pattern.txt'\n");
    QTest::newRow("the result to standard output, opened on the input")
        << example + "--pattern pattern.txt 1<> pattern.txt"
        << QByteArray("varnex-calc: standard output is the input file 'pattern.txt'\n");
    QTest::newRow("standard output and input on one file")
        << example + "--pattern - --schmid-leiman < pattern.txt >> pattern.txt"
        << QByteArray("varnex-calc: standard output is standard input's file\n");
}

// The same file reached through standard input or output counts as the input file too.
void TestVarnexCalc::neverWritesOverItsInput()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, error);

    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start("/bin/sh", {"-c", command, VARNEX_CALC_PATH});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.readAllStandardError(), error + "Try 'varnex-calc --help' for more information.\n");
    QCOMPARE(process.exitCode(), 64);
    QFile pattern(m_dir.filePath("pattern.txt"));
    QVERIFY(pattern.open(QIODevice::ReadOnly));
    QCOMPARE(pattern.readAll(), QByteArray(kExamplePattern));
}

// A file keeps its permissions and its other names, a link leads to its file, a device or a pipe
// is written, not replaced; a name of 250 bytes leaves room for the temporary file; "-" is
// standard output.
void TestVarnexCalc::writesTheReportWhereTheUserPointed()
{
    const QString folder = m_dir.filePath("where");
    QVERIFY(QDir().mkpath(folder));
    const auto report = [&](const QString &path) {
        return run({"--variables", "15", "--factors", "5", "--pattern", "pattern.txt", "--loadings", "loadings.txt",
                    "--report", path});
    };
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto isReport = [](const QByteArray &text) { return text.startsWith("<!DOCTYPE html>"); };

    QFile kept(folder + "/kept.html");
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    // Writable by all, which a new file under the usual umask is not.
    const auto readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QVERIFY(kept.setPermissions(readWrite));
    QCOMPARE(std::get<0>(report("where/kept.html")), 0);
    QVERIFY(isReport(read(folder + "/kept.html")));
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077); // not the "user" bits, which repeat the owner's
    QCOMPARE(QFile(folder + "/kept.html").permissions() & ownerGroupOther, readWrite);

    QVERIFY(QFile::link("kept.html", folder + "/link.html"));
    QVERIFY(QFile::remove(folder + "/kept.html"));
    QVERIFY(QFile(folder + "/kept.html").open(QIODevice::WriteOnly));
    QCOMPARE(std::get<0>(report("where/link.html")), 0);
    QVERIFY(QFileInfo(folder + "/link.html").isSymLink());
    QVERIFY(isReport(read(folder + "/kept.html")));

    QVERIFY(QFile(folder + "/first.html").open(QIODevice::WriteOnly));
    QVERIFY(::link(QFile::encodeName(folder + "/first.html").constData(), QFile::encodeName(folder + "/second.html").constData()) == 0);
    QCOMPARE(std::get<0>(report("where/first.html")), 0);
    QVERIFY(isReport(read(folder + "/second.html")));

    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);
    QProcess reader;
    reader.start("cat", {folder + "/pipe"});
    QVERIFY(reader.waitForStarted());
    QCOMPARE(std::get<0>(report("where/pipe")), 0);
    QVERIFY(reader.waitForFinished());
    QVERIFY(isReport(reader.readAllStandardOutput()));
    QVERIFY(!QFileInfo(folder + "/pipe").isFile());

    QCOMPARE(std::get<0>(report("/dev/null")), 0);
    QVERIFY(!QFileInfo("/dev/null").isFile());

    const QString longName = "where/" + QString(245, 'r') + ".html";
    QCOMPARE(std::get<0>(report(longName)), 0);
    QVERIFY(isReport(read(m_dir.filePath(longName))));

    const auto [status, output, error] = report("-");
    QCOMPARE(status, 0);
    QVERIFY(isReport(output));
    QVERIFY(!QFileInfo::exists(m_dir.filePath("-")));

    QCOMPARE(QDir(folder).entryList({".varnex-*"}, QDir::Hidden | QDir::Files), QStringList());
}

void TestVarnexCalc::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("limit"); // what the shell does before it starts the program
    QTest::addColumn<bool>("oldReport");

    QTest::newRow("file-size limit, SIGXFSZ ignored") << "ulimit -f 1; trap '' XFSZ" << false;
    QTest::newRow("file-size limit, SIGXFSZ at its default") << "ulimit -f 1" << false;
    QTest::newRow("file-size limit, over an old report") << "ulimit -f 1" << true;
}

// A write that fails part-way (here at the limit on a file's size) is said, with status 74, and
// leaves the folder as it was: no temporary file, the old report whole.
void TestVarnexCalc::failedWriteLeavesNothing()
{
    QFETCH(QString, limit);
    QFETCH(bool, oldReport);

    const QString folder = m_dir.filePath("limited");
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder));
    if (oldReport) {
        QFile old(folder + "/report.html");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QProcess limited;
    limited.setWorkingDirectory(m_dir.path());
    limited.start("sh", {"-c", limit + "; exec \"$0\" --variables 15 --factors 5 --pattern pattern.txt --loadings "
                                      "loadings.txt --report limited/report.html",
                         VARNEX_CALC_PATH});
    QVERIFY(limited.waitForFinished());
    QCOMPARE(limited.exitStatus(), QProcess::NormalExit);
    QCOMPARE(limited.readAllStandardError(), "varnex-calc: cannot write 'limited/report.html': File too large\n");
    QCOMPARE(limited.exitCode(), 74);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (oldReport) {
        QFile old(folder + "/report.html");
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), "old report");
    }
}

void TestVarnexCalc::writesItsOutputsAllOrNone_data()
{
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error");      // within standard error
    QTest::addColumn<QStringList>("written");   // the folder's files afterwards
    QTest::addColumn<QByteArray>("output");     // how standard output starts

    const QByteArray influences = "0.70277745440956";
    const QByteArray pattern = "0.8828236840974069\t";
    QTest::newRow("pattern and Phi") << QStringList{"--pattern-out", "out/p", "--phi-out", "out/phi"} << 0 << QByteArray()
                                     << QStringList{"p", "phi"} << influences;
    QTest::newRow("one file twice") << QStringList{"--pattern-out", "out/x", "--phi-out", "out/x"} << 64
                                    << QByteArray("varnex-calc: options '--pattern-out' and '--phi-out' name the same file")
                                    << QStringList{} << QByteArray();
    QTest::newRow("one file by two names")
        << QStringList{"--pattern-out", "out/x", "--report", "out/./x"} << 64
        << QByteArray("varnex-calc: options '--report' and '--pattern-out' name the same file") << QStringList{}
        << QByteArray();
    QTest::newRow("standard output twice")
        << QStringList{"--pattern-out", "-", "--phi-out", "-", "--report", "out/r.html"} << 64
        << QByteArray("varnex-calc: options '--pattern-out' and '--phi-out' both name standard output (-)")
        << QStringList{} << QByteArray();
    QTest::newRow("the pattern alone on standard output")
        << QStringList{"--pattern-out", "-", "--phi-out", "out/phi"} << 0 << QByteArray() << QStringList{"phi"} << pattern;
    QTest::newRow("a device that fails after a file")
        << QStringList{"--pattern-out", "out/p", "--phi-out", "/dev/full"} << 74
        << QByteArray("varnex-calc: cannot write '/dev/full': No space left on device") << QStringList{} << QByteArray();
    QTest::newRow("a file that fails after another")
        << QStringList{"--pattern-out", "out/p", "--phi-out", "out/phi", "--report", "out/absent/r.html"} << 74
        << QByteArray("varnex-calc: cannot write 'out/absent/r.html': No such file or directory") << QStringList{}
        << QByteArray();
    QTest::newRow("a calculation that stops")
        << QStringList{"--rotation", "varimax", "--schmid-leiman", "--pattern-out", "out/p"} << 1
        << QByteArray("varnex-calc: The factors of an orthogonal rotation") << QStringList{} << QByteArray();
}

// Every file of a run is written, or none: a failure of one, or a calculation that stops, leaves
// the folder as it was.
void TestVarnexCalc::writesItsOutputsAllOrNone()
{
    QFETCH(QStringList, outputs);
    QFETCH(int, status);
    QFETCH(QByteArray, error);
    QFETCH(QStringList, written);
    QFETCH(QByteArray, output);

    const QString folder = m_dir.filePath("out");
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder));
    const auto [actualStatus, actualOutput, actualError] =
        run(QStringList{"--correlations", "thurstone.txt", "--factors", "3"} + outputs);
    QVERIFY2(actualError.contains(error), actualError.constData());
    QCOMPARE(actualStatus, status);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), written);
    QVERIFY2(actualOutput.startsWith(output) && (!output.isEmpty() || actualOutput.isEmpty()), actualOutput.constData());
    if (output.endsWith('\t'))
        QCOMPARE(actualOutput.count('\n'), 9);
}

void TestVarnexCalc::writesTheReportWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("written") << "report.html" << 0 << QByteArray();
    QTest::newRow("missing folder") << "absent/report.html" << 74
                                    << QByteArray("varnex-calc: cannot write 'absent/report.html': No such file or "
                                                  "directory\n");
    QTest::newRow("a folder in its place") << "." << 74 << QByteArray("varnex-calc: cannot write '.': Is a directory\n");
    QTest::newRow("a line end in the name, shown") << "absent\nvarnex-calc: done/report.html" << 74
                                                  << QByteArray("varnex-calc: cannot write 'absentU+000Avarnex-calc: "
                                                                "done/report.html': No such file or directory\n");
}

void TestVarnexCalc::writesTheReportWholeOrNotAtAll()
{
    QFETCH(QString, report);
    QFETCH(int, status);
    QFETCH(QByteArray, error);

    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const auto [actualStatus, output, actualError] =
        run({"--variables", "15", "--factors", "5", "--pattern", "pattern.txt", "--loadings", "loadings.txt",
             "--report", report});
    QCOMPARE(actualError.left(error.size()), error);
    QCOMPARE(actualStatus, status);
    QStringList after = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (status != 0) {
        QCOMPARE(output, QByteArray()); // nothing printed, and no partial file left
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(output, QByteArray(kExampleResult).replace("\r\n", "\n"));
    QFile file(m_dir.filePath(report));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.endsWith("</html>\n"));
    // The whole hierarchical solution, though --schmid-leiman was not asked for.
    for (const char *part : {"<caption>By variable</caption>", "<caption>Coefficients of the whole solution</caption>",
                             "<caption>By factor</caption>", ">PUC</th>", "Note: First-order factor 3"})
        QVERIFY2(html.contains(part), part);
    file.remove();
    after = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(after, before);
}

// Standard input and output that a QProcess cannot give (closed, a directory, a full device), set
// up by the shell.
void TestVarnexCalc::reportsFailedReadsAndWrites_data()
{
    QTest::addColumn<QString>("command"); // "$0" is the program
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("error");

    const QString example = "\"$0\" --variables 15 --factors 5 --loadings loadings.txt --pattern ";
    QTest::newRow("standard input closed") << example + "- <&-" << 66
                                           << QByteArray("varnex-calc: cannot read standard input: Bad file descriptor\n");
    QTest::newRow("standard input a directory") << example + "- < ." << 66
                                                << QByteArray("varnex-calc: cannot read standard input: Is a directory\n");
    QTest::newRow("pattern file opened in place of a closed standard input")
        << example + "pattern.txt <&-" << 0 << QByteArray();
    const QByteArray full("varnex-calc: cannot write standard output: No space left on device\n");
    const QByteArray closed("varnex-calc: cannot write standard output: Bad file descriptor\n");
    QTest::newRow("result to a full disk") << example + "pattern.txt > /dev/full" << 74 << full;
    QTest::newRow("result to a closed output") << example + "pattern.txt >&-" << 74 << closed;
    QTest::newRow("table to a full disk") << example + "pattern.txt --schmid-leiman > /dev/full" << 74 << full;
    QTest::newRow("help to a full disk") << "\"$0\" --help > /dev/full" << 74 << full;
    QTest::newRow("version to a closed output") << "\"$0\" --version >&-" << 74 << closed;
}

void TestVarnexCalc::reportsFailedReadsAndWrites()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QByteArray, error);

    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start("/bin/sh", {"-c", command, VARNEX_CALC_PATH});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), error);
    QCOMPARE(process.exitCode(), status);
}

void TestVarnexCalc::readerThatStopsEarlyIsAWriteError_data()
{
    QTest::addColumn<QStringList>("arguments");

    const QStringList example{"--variables", "15", "--factors", "5", "--pattern", "pattern.txt", "--loadings",
                              "loadings.txt"};
    QTest::newRow("the result") << example;
    QTest::newRow("the report") << example + QStringList{"--report", "-"};
    QTest::newRow("the table") << example + QStringList{"--schmid-leiman"};
    QTest::newRow("the help") << QStringList{"--help"};
}

// Standard output a pipe whose reader has gone (varnex-calc ... | head, once head has quit):
// a failure to write, said, never the end of the program by SIGPIPE (status 141 in a shell).
void TestVarnexCalc::readerThatStopsEarlyIsAWriteError()
{
    QFETCH(QStringList, arguments);

    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const int brokenPipe = ends[1];
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setChildProcessModifier([brokenPipe] {
        ::dup2(brokenPipe, STDOUT_FILENO);
        std::signal(SIGPIPE, SIG_DFL); // as a shell starts it, whatever the test's own
    });
    process.start(VARNEX_CALC_PATH, arguments);
    const bool finished = process.waitForFinished();
    ::close(brokenPipe);
    QVERIFY(finished);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), "varnex-calc: cannot write standard output: Broken pipe\n");
    QCOMPARE(process.exitCode(), 74);
}

QTEST_GUILESS_MAIN(TestVarnexCalc)
#include "tst_varnex_calc.moc"
