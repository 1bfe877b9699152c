#include "calc/render/diagrams.h"
#include "calc/render/report.h"
#include "fixtures/worked_example.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QTest>

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void showsEverythingAndFetchesNothing();
    void escapesWhatWasTyped_data();
    void escapesWhatWasTyped();
    void picturesAreWellFormedWithAnyLabel_data();
    void picturesAreWellFormedWithAnyLabel();
};

namespace {

// Four variables, the first named `label`; with `empty` its loadings are 0, so that the notes name it.
QByteArray patternLabelled(const QByteArray &label, bool empty = false)
{
    return label + (empty ? "\t0\t0\t0\t0\t0\n" : "\t.5\t0\t0\t0\t0\n")
        + "V2\t0\t.5\t0\t0\t0\nV3\t0\t0\t.5\t0\t0\nV4\t0\t0\t0\t.5\t0\n";
}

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
    // Three decimals to read, every digit in the title.
    for (const char *expected : {"<td title=\"0.7055\">0.706</td>", "<td title=\"0.264\">0.264</td>",
                                 ">PUC</th><td title=\"0.828571428571429\">0.829</td>", ">Omega hierarchical</th>",
                                 "<td>F3</td><td>3</td>", "Hancock &amp; Mueller (2001)",
                                 "First-Order Pattern Matrix</h3>", "<pre>.83\t.00", "<dt>ECV</dt><dd>Explained"})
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

    for (const bool inTheNotes : {false, true}) {
        const QString report = reportOf(patternLabelled(label, inTheNotes), 4);
        QVERIFY(report.contains(shown));
        if (inTheNotes)
            QVERIFY2(report.contains("h2 of " + shown + " is 0"), "a note quotes the label");
        QVERIFY(!report.contains(QString::fromUtf8(label)));
        QVERIFY(!report.contains("<script", Qt::CaseInsensitive));
    }
}

void TestReport::picturesAreWellFormedWithAnyLabel_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("shown"); // in both pictures

    const QString replaced = QString(QChar(0xFFFD));
    QTest::newRow("German") << QByteArray("\xC3\x84ngstlichkeit") << QString::fromUtf8("\xC3\x84ngstlichkeit");
    QTest::newRow("Turkish") << QByteArray("I\xC5\x9F\xC4\xB1k") << QString::fromUtf8("I\xC5\x9F\xC4\xB1k");
    QTest::newRow("Chinese") << QByteArray("\xE5\x9B\xA0\xE5\xAD\x90" "1") << QString::fromUtf8("\xE5\x9B\xA0\xE5\xAD\x90" "1");
    QTest::newRow("U+FFFF") << QByteArray("a\xEF\xBF\xBF") << "a" + replaced;
    QTest::newRow("U+FFFE") << QByteArray("a\xEF\xBF\xBE") << "a" + replaced;
    QTest::newRow("a lone surrogate") << QByteArray("a\xED\xA0\x80") << "a" + replaced + replaced + replaced;
    QTest::newRow("a control character") << QByteArray("a\x01") << "a" + replaced;
    QTest::newRow("a byte that is not UTF-8") << QByteArray("a\xFF") << "a" + replaced;
    // Cut to fit its box, never inside a character of several bytes.
    QTest::newRow("long, of two-byte letters") << QByteArray("\xC3\xA4").repeated(40)
                                               << QString(QChar(0xE4)).repeated(17) + QChar(0x2026);
}

void TestReport::picturesAreWellFormedWithAnyLabel()
{
    QFETCH(QByteArray, label);
    QFETCH(QString, shown);

    const InfluenceMatrices matrices{Matrix(4, 5, patternLabelled(label).toStdString()), Matrix(5, 1, kExampleLoadings)};
    const auto solution = std::get<SchmidLeimanSolution>(SchmidLeiman(matrices));
    for (const std::string &svg : {PathDiagramSvg(matrices, solution), VarianceBarsSvg(solution)}) {
        const QByteArray bytes = QByteArray::fromStdString(svg);
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes); // valid UTF-8
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY2(QString::fromUtf8(bytes).contains(shown), qPrintable(shown));
    }
}

QTEST_APPLESS_MAIN(TestReport)
#include "tst_report.moc"
