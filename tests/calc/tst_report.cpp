#include "calc/diagrams.h"
#include "calc/report.h"
#include "fixtures/worked_example.h"

#include <QRegularExpression>
#include <QTest>

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void showsEverythingAndFetchesNothing();
    void escapesWhatWasTyped_data();
    void escapesWhatWasTyped();
};

namespace {

QString reportOf(const QByteArray &pattern, std::int64_t variables = 15)
{
    const InfluenceMatrices matrices{Matrix(variables, 5, pattern.toStdString()), Matrix(5, 1, kExampleLoadings)};
    const auto solution = std::get<SchmidLeimanSolution>(SchmidLeiman(matrices));
    return QString::fromStdString(FormatReport(
        {"First-Order Pattern Matrix", pattern.toStdString(), "Second-Order Loadings", kExampleLoadings, matrices,
         solution}));
}

} // namespace

void TestReport::showsEverythingAndFetchesNothing()
{
    const QString report = reportOf(kExamplePattern);
    QVERIFY(report.startsWith("<!DOCTYPE html>"));
    QCOMPARE(report.count("<svg "), 2);
    for (const char *expected : {"<td>0.7055</td>", "<td>0.264</td>", "<td>PUC</td><td>0.828571428571429</td>",
                                 "<th>Omega hierarchical</th>", "<td>F3</td><td>3</td>", "Hancock &amp; Mueller (2001)",
                                 "First-Order Pattern Matrix</h3>", "<pre>.83\t.00"})
        QVERIFY2(report.contains(QLatin1String(expected)), expected);
    // An arrow for each coefficient other than 0: 18 in the worked example, and one per factor;
    // each with its head.
    QCOMPARE(report.count("stroke=\"#777\""), 18);
    QCOMPARE(report.count("<line") - report.count("stroke=\"#777\"") - 3, 5); // less the scale's 3 marks
    QCOMPARE(report.count("class=\"arrowhead\""), 18 + 5);
    // Nothing that runs or loads: no script, no link, and no address but the SVG namespace.
    QVERIFY(!report.contains("<script", Qt::CaseInsensitive));
    QVERIFY(!report.contains("<link", Qt::CaseInsensitive));
    QVERIFY(!report.contains("url(http", Qt::CaseInsensitive));
    const auto addresses = QRegularExpression("(https?|ftp)://[^\"' )]*").globalMatch(report);
    QStringList found;
    for (auto match = addresses; match.hasNext();)
        found << match.next().captured();
    found.removeDuplicates();
    QCOMPARE(found, QStringList{"http://www.w3.org/2000/svg"});
}

void TestReport::escapesWhatWasTyped_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("shown");

    QTest::newRow("markup") << QByteArray("<b>x</b>") << "&lt;b&gt;x&lt;/b&gt;";
    QTest::newRow("quotes and ampersand") << QByteArray("a\"b'&c") << "a&quot;b&#39;&amp;c";
    QTest::newRow("script") << QByteArray("<script>alert(1)</script>") << "&lt;script&gt;alert(1)&lt;/script&gt;";
}

void TestReport::escapesWhatWasTyped()
{
    QFETCH(QByteArray, label);
    QFETCH(QString, shown);

    const QByteArray pattern = label + "\t.5\t0\t0\t0\t0\nV2\t0\t.5\t0\t0\t0\nV3\t0\t0\t.5\t0\t0\nV4\t0\t0\t0\t.5\t0\n";
    const QString report = reportOf(pattern, 4);
    QVERIFY(report.contains(shown));
    QVERIFY(!report.contains(QString::fromUtf8(label)));
    QVERIFY(!report.contains("<script", Qt::CaseInsensitive));
}

QTEST_APPLESS_MAIN(TestReport)
#include "tst_report.moc"
