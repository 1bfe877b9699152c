#include "calc/text/count.h"
#include "calc/solve/influence.h"
#include "fixtures/matrix_failure.h"
#include "fixtures/worked_example.h"

#include <QTest>

#include <limits>

namespace {

QString kindName(Mistake::Kind kind)
{
    switch (kind) {
    case Mistake::Kind::VariablesOutOfRange: return "VariablesOutOfRange";
    case Mistake::Kind::FactorsOutOfRange: return "FactorsOutOfRange";
    case Mistake::Kind::SecondOrderOutOfRange: return "SecondOrderOutOfRange";
    case Mistake::Kind::VariablesNotDigits: return "VariablesNotDigits";
    case Mistake::Kind::FactorsNotDigits: return "FactorsNotDigits";
    case Mistake::Kind::NoPatternData: return "NoPatternData";
    case Mistake::Kind::NoLoadingsData: return "NoLoadingsData";
    case Mistake::Kind::NoFactorCorrelationsData: return "NoFactorCorrelationsData";
    case Mistake::Kind::UnreadableText: return "UnreadableText";
    case Mistake::Kind::ValueTooLarge: return "ValueTooLarge";
    case Mistake::Kind::LoadingAboveOne: return "LoadingAboveOne";
    case Mistake::Kind::NotCorrelations: return "NotCorrelations";
    case Mistake::Kind::NoEstimate: return "NoEstimate";
    case Mistake::Kind::NoCorrelationsData: return "NoCorrelationsData";
    case Mistake::Kind::ObservationsNotDigits: return "ObservationsNotDigits";
    case Mistake::Kind::ObservationsOutOfRange: return "ObservationsOutOfRange";
    case Mistake::Kind::AnalysisFailed: return "AnalysisFailed";
    case Mistake::Kind::FactorsBeyondVariables: return "FactorsBeyondVariables";
    case Mistake::Kind::RunTooLong: return "RunTooLong";
    }
    return {};
}

// The whole calculation, to the result's text or the mistake that stops it.
std::variant<Mistake, std::string> compute(std::string_view variables, std::string_view factors,
                                           std::string_view pattern, std::string_view loadings)
{
    const auto prepared = PrepareInfluence(variables, factors, pattern, loadings);
    if (const auto *mistake = std::get_if<Mistake>(&prepared))
        return *mistake;
    return FormatInfluence(std::get<InfluenceMatrices>(prepared));
}

// The outcome of a calculation as one comparable text: "result: ...", "stop: " and the mistake's
// kind, or, for a failure of the matrix library, "failure: Kind: ...".
QString outcome(const QByteArray &variables, const QByteArray &factors, const QByteArray &pattern,
                const QByteArray &loadings)
{
    QString text;
    const QString failure = matrixFailure([&] {
        const auto result = compute(variables.toStdString(), factors.toStdString(), pattern.toStdString(),
                                    loadings.toStdString());
        if (const auto *mistake = std::get_if<Mistake>(&result))
            text = "stop: " + kindName(mistake->kind);
        else
            text = "result: " + QString::fromStdString(std::get<std::string>(result));
    });
    return failure.isEmpty() ? text : "failure: " + failure;
}

// A pattern of `rows` lines of `columns` ones, and its product with loadings of ones.
QByteArray ones(int rows, int columns)
{
    QByteArray line = "1";
    for (int c = 1; c < columns; ++c)
        line += "\t1";
    return (line + "\r\n").repeated(rows);
}

} // namespace

class TestInfluence : public QObject {
    Q_OBJECT

private slots:
    void workedExampleGivesItsFifteenLines();
    void workedExampleReadsHoweverItIsPasted_data();
    void workedExampleReadsHoweverItIsPasted();
    void checksInOrder_data();
    void checksInOrder();
    void convertsCounts_data();
    void convertsCounts();
    void blankMatrixTextGoesToTheLibrary();
    void libraryFailuresPassThrough();
    void prepareGivesBothMatrices();
};

void TestInfluence::workedExampleGivesItsFifteenLines()
{
    QCOMPARE(outcome("15", "5", kExamplePattern, kExampleLoadings), QString("result: ") + kExampleResult);
}

void TestInfluence::workedExampleReadsHoweverItIsPasted_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("loadings");

    QByteArray pattern = kExamplePattern;
    QByteArray loadings = kExampleLoadings;
    QTest::newRow("as a spreadsheet pastes it") << pattern << loadings;
    QTest::newRow("LF line ends, no final one") << pattern.replace("\r\n", "\n").chopped(1)
                                                << loadings.replace("\r\n", "\n").chopped(1);
    QTest::newRow("CR line ends, spaces") << QByteArray(kExamplePattern).replace("\r\n", "\r").replace('\t', "  ")
                                          << QByteArray(kExampleLoadings).replace("\r\n", "\r");
    QTest::newRow("paragraph separators of a text area")
        << QByteArray(kExamplePattern).replace("\r\n", "\n") << QByteArray(kExampleLoadings).replace("\r\n", "\r\n\r\n");
}

void TestInfluence::workedExampleReadsHoweverItIsPasted()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, loadings);
    QCOMPARE(outcome("15", "5", pattern, loadings), QString("result: ") + kExampleResult);
}

void TestInfluence::checksInOrder_data()
{
    QTest::addColumn<QByteArray>("variables");
    QTest::addColumn<QByteArray>("factors");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("loadings");
    QTest::addColumn<QString>("expected");

    const QString variables = "stop: VariablesOutOfRange";
    const QString factors = "stop: FactorsOutOfRange";
    const QString noPattern = "stop: NoPatternData";
    const QString noLoadings = "stop: NoLoadingsData";

    QTest::newRow("3 variables") << QByteArray("3") << QByteArray("2") << ones(3, 2) << ones(2, 1) << variables;
    QTest::newRow("100 variables") << QByteArray("100") << QByteArray("2") << ones(100, 2) << ones(2, 1) << variables;
    QTest::newRow("no variable count") << QByteArray() << QByteArray("5") << QByteArray(kExamplePattern)
                                       << QByteArray(kExampleLoadings) << variables;
    QTest::newRow("both counts wrong") << QByteArray("2") << QByteArray("1") << QByteArray() << QByteArray() << variables;
    QTest::newRow("1 factor") << QByteArray("4") << QByteArray("1") << ones(4, 1) << ones(1, 1) << factors;
    QTest::newRow("11 factors") << QByteArray("4") << QByteArray("11") << ones(4, 11) << ones(11, 1) << factors;
    QTest::newRow("no factor count") << QByteArray("4") << QByteArray() << ones(4, 2) << ones(2, 1) << factors;
    QTest::newRow("both matrices empty") << QByteArray("4") << QByteArray("2") << QByteArray() << QByteArray()
                                         << noPattern;
    // Both matrices are built before the emptiness checks: the loadings' failure comes first.
    QTest::newRow("pattern empty, loadings unreadable")
        << QByteArray("4") << QByteArray("2") << QByteArray() << QByteArray("1\n1x\n")
        << "failure: BadEntryNumber: Entry 1 of line 2 (\"1x\") is not a number.";
    QTest::newRow("loadings empty") << QByteArray("4") << QByteArray("2") << ones(4, 2) << QByteArray() << noLoadings;
    QTest::newRow("smallest") << QByteArray("4") << QByteArray("2") << ones(4, 2) << ones(2, 1)
                              << "result: " + QString("2\r\n").repeated(4);
    QTest::newRow("largest") << QByteArray("99") << QByteArray("10") << ones(99, 10) << ones(10, 1)
                             << "result: " + QString("10\r\n").repeated(99);
}

void TestInfluence::checksInOrder()
{
    QFETCH(QByteArray, variables);
    QFETCH(QByteArray, factors);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, loadings);
    QFETCH(QString, expected);
    QCOMPARE(outcome(variables, factors, pattern, loadings), expected);
}

void TestInfluence::convertsCounts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("count");

    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    QTest::newRow("digits") << QByteArray("15") << qint64(15);
    QTest::newRow("4.9 truncates") << QByteArray("4.9") << qint64(4);
    QTest::newRow("3.9 truncates") << QByteArray("3.9") << qint64(3);
    QTest::newRow("99.5 truncates") << QByteArray("99.5") << qint64(99);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-5);
    QTest::newRow("negative fraction toward zero") << QByteArray("-3.9") << qint64(-3);
    QTest::newRow("plus sign") << QByteArray("+7") << qint64(7);
    QTest::newRow("leading blanks") << QByteArray(" \t 12") << qint64(12);
    QTest::newRow("trailing text") << QByteArray("12 variables") << qint64(12);
    QTest::newRow("point first") << QByteArray(".9") << qint64(0);
    QTest::newRow("exponent") << QByteArray("1e1") << qint64(10);
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("text") << QByteArray("ten") << qint64(0);
    QTest::newRow("infinity is no count") << QByteArray("inf") << qint64(0);
    QTest::newRow("hexadecimal reads its zero") << QByteArray("0x10") << qint64(0);
    QTest::newRow("sign alone") << QByteArray("-") << qint64(0);
    QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << largest;
    QTest::newRow("far beyond 64 bits") << QByteArray("1e300") << largest;
    QTest::newRow("beyond double") << QByteArray("1e400") << largest;
    QTest::newRow("negative beyond double") << QByteArray("-123e400") << smallest;
    QTest::newRow("below double") << QByteArray("5e-400") << qint64(0);
    QTest::newRow("below double without exponent") << QByteArray("0." + QByteArray(400, '0') + "1") << qint64(0);
}

void TestInfluence::convertsCounts()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, count);
    QCOMPARE(countFromText(text.toStdString()), count);
}

void TestInfluence::blankMatrixTextGoesToTheLibrary()
{
    // A text of blanks is not empty, so the library judges it, and it holds no rows.
    QCOMPARE(matrixFailure([] { compute("4", "2", " ", "1\n1\n"); }),
             "RowColumnMismatch: Expected 4 rows of 2 numbers; the text has 0.");
    QCOMPARE(matrixFailure([] { compute("4", "2", ones(4, 2).toStdString(), "\r\n"); }),
             "RowColumnMismatch: Expected 2 rows of 1 number; the text has 0.");
}

void TestInfluence::libraryFailuresPassThrough()
{
    QCOMPARE(matrixFailure([] { compute("15", "5", kExamplePattern, "1\n.5\n.3\n.2\n"); }),
             "RowColumnMismatch: Expected 5 rows of 1 number; the text has 4.");
    QCOMPARE(matrixFailure([] { compute("4", "2", ones(4, 2).toStdString(), "1e308\n1e308\n"); }),
             "OverflowOrUnderflow: The product overflows in row 1: the values are too large to multiply.");
}

void TestInfluence::prepareGivesBothMatrices()
{
    const auto prepared = PrepareInfluence("15.7", "5", kExamplePattern, kExampleLoadings);
    const auto *matrices = std::get_if<InfluenceMatrices>(&prepared);
    QVERIFY(matrices);
    QCOMPARE(matrices->pattern.rows(), 15);
    QCOMPARE(matrices->pattern.columns(), 5);
    QCOMPARE(matrices->loadings.rows(), 5);
    QCOMPARE(matrices->loadings.columns(), 1);
    QCOMPARE(QString::fromStdString(FormatInfluence(*matrices)), kExampleResult);
}

QTEST_APPLESS_MAIN(TestInfluence)
#include "tst_influence.moc"
