// Second-order loadings from the factor correlations: the estimates match an independent
// computation (tests/fixtures/factor_correlations/expected.py, numpy and scipy) on the correlations
// of published data sets, to 1e-8 (to 1e-12 where three factors have a closed form); the
// conventions, the checks of Phi and the correlations that have no solution.

#include "calc/solve/factor_correlations.h"
#include "fixtures/fixture_files.h"
#include "fixtures/matrix_failure.h"

#include <QTest>

class TestFactorCorrelations : public QObject {
    Q_OBJECT

private slots:
    void matchesTheIndependentComputation_data();
    void matchesTheIndependentComputation();
    void conventionsAndBounds();
    void refusesWhatAreNoCorrelations_data();
    void refusesWhatAreNoCorrelations();
    void saysWhenNoFactorFits_data();
    void saysWhenNoFactorFits();
};

namespace {

FactorCorrelations read(const QByteArray &text, std::int64_t factors)
{
    auto phi = ReadFactorCorrelations(text.toStdString(), factors, "phi");
    if (const auto *mistake = std::get_if<Mistake>(&phi))
        qFatal("%s", mistake->shown().c_str());
    return std::get<FactorCorrelations>(phi);
}

SecondOrderEstimate estimate(const QByteArray &text, std::int64_t factors, EstimationMethod method)
{
    auto result = EstimateSecondOrderLoadings(read(text, factors), method);
    if (const auto *mistake = std::get_if<Mistake>(&result))
        qFatal("%s", mistake->shown().c_str());
    return std::get<SecondOrderEstimate>(result);
}

} // namespace

void TestFactorCorrelations::matchesTheIndependentComputation_data()
{
    QCOMPARE(addFixturePairs("factor_correlations"), 5);
}

void TestFactorCorrelations::matchesTheIndependentComputation()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    for (const QByteArray &line : expected.trimmed().split('\n')) {
        QList<QByteArray> words = line.split(' ');
        const QByteArray method = words.takeFirst();
        const double rmsr = words.takeLast().toDouble();
        words.removeLast(); // "rmsr"
        const auto factors = std::int64_t(words.size());
        const SecondOrderEstimate result =
            estimate(text, factors, method == "ml" ? EstimationMethod::MaximumLikelihood : EstimationMethod::MinimumResidual);
        const double tolerance = factors == 3 ? 1e-12 : 1e-8;
        for (std::int64_t i = 0; i < factors; ++i)
            QVERIFY2(std::abs(result.loadings[std::size_t(i)] - words[i].toDouble()) < tolerance,
                     qPrintable(QString("%1, loading %2: %3 where %4 was computed")
                                    .arg(QString(method))
                                    .arg(i + 1)
                                    .arg(result.loadings[std::size_t(i)], 0, 'g', 17)
                                    .arg(QString(words[i]))));
        QVERIFY(std::abs(result.rootMeanSquareResidual - rmsr) < 1e-9);
    }
}

void TestFactorCorrelations::conventionsAndBounds()
{
    // Two factors: both loadings the root of their correlation, said in a note.
    const SecondOrderEstimate two = estimate("1 .49\n.49 1\n", 2, EstimationMethod::MinimumResidual);
    QCOMPARE(two.loadings, (std::vector<double>{0.7, 0.7}));
    QCOMPARE(two.notes.size(), std::size_t(1));
    QVERIFY(two.notes.front().find("not identified") != std::string::npos);

    // Reflected to a positive sum: loadings .8, -.6, -.5 imply these correlations.
    const SecondOrderEstimate reflected = estimate("1 -.48 -.4\n-.48 1 .3\n-.4 .3 1\n", 3,
                                                   EstimationMethod::MaximumLikelihood);
    QCOMPARE(reflected.loadings.size(), std::size_t(3));
    QVERIFY(std::abs(reflected.loadings[0] + 0.8) < 1e-12 && std::abs(reflected.loadings[1] - 0.6) < 1e-12);

    // A loading above 1 (a Heywood case) is kept, and noted: lambda_1^2 = .9 * .8 / .6 = 1.2.
    const SecondOrderEstimate heywood = estimate("1 .9 .8\n.9 1 .6\n.8 .6 1\n", 3, EstimationMethod::MinimumResidual);
    QVERIFY(std::abs(heywood.loadings[0] - std::sqrt(1.2)) < 1e-12);
    QCOMPARE(heywood.notes.size(), std::size_t(1));
    QVERIFY(heywood.notes.front().find("Heywood") != std::string::npos);

    // Exactly fitting correlations fit exactly: loadings .9, .8, .7, .6.
    const SecondOrderEstimate exact = estimate(
        "1\n.72 1\n.63 .56 1\n.54 .48 .42 1\n", 4, EstimationMethod::MinimumResidual);
    for (std::size_t i = 0; i < 4; ++i)
        QVERIFY(std::abs(exact.loadings[i] - (0.9 - 0.1 * double(i))) < 1e-10);
    QVERIFY(exact.rootMeanSquareResidual < 1e-10);
    QVERIFY(exact.summary().find("(minres)") != std::string::npos);
}

void TestFactorCorrelations::refusesWhatAreNoCorrelations_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cell"); // the text at fault, if one is named

    QTest::newRow("a diagonal not 1") << QByteArray("1 .5 .4\n.5 .98 .3\n.4 .3 1\n")
                                      << "phi: The factor correlations' row 2, column 2 is 0.98: a factor correlates 1 "
                                         "with itself (0.9995 to 1.0005 as printed)."
                                      << ".98";
    QTest::newRow("a diagonal 1 as printed") << QByteArray("1 .5 .4\n.5 .9996 .3\n.4 .3 1\n") << QString() << QString();
    QTest::newRow("asymmetric") << QByteArray("1 .5 .4\n.52 1 .3\n.4 .3 1\n")
                                << "phi: The factor correlations are not symmetric: their row 2, column 1 is 0.52, "
                                   "their row 1, column 2 0.5 (they may differ by 0.0005 as printed)."
                                << ".52";
    QTest::newRow("beyond 1") << QByteArray("1\n1.2 1\n.4 .3 1\n")
                              << "phi: The factor correlations' row 2, column 1 is 1.2: a correlation lies between -1 "
                                 "and 1."
                              << "1.2";
    QTest::newRow("not positive semi-definite")
        << QByteArray("1 .9 -.9\n.9 1 .9\n-.9 .9 1\n")
        << "phi: The factor correlations are not positive semi-definite: their smallest eigenvalue is -0.8, which no "
           "factors' correlations can have."
        << QString();
}

void TestFactorCorrelations::refusesWhatAreNoCorrelations()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(QString, cell);

    const auto phi = ReadFactorCorrelations(text.toStdString(), 3, "phi");
    if (message.isEmpty()) {
        QVERIFY(std::holds_alternative<FactorCorrelations>(phi));
        return;
    }
    QVERIFY(std::holds_alternative<Mistake>(phi));
    const Mistake &mistake = std::get<Mistake>(phi);
    QCOMPARE(mistake.kind, Mistake::Kind::NotCorrelations);
    QCOMPARE(QString::fromStdString(mistake.shown()), message);
    if (!cell.isEmpty()) {
        QVERIFY(mistake.span);
        QCOMPARE(QString::fromStdString(text.toStdString().substr(mistake.span->offset, mistake.span->length)), cell);
    }
}

void TestFactorCorrelations::saysWhenNoFactorFits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("factors");
    QTest::addColumn<QString>("message");

    QTest::newRow("two factors correlating below 0")
        << QByteArray("1 -.2\n-.2 1\n") << 2
        << "Two factors that correlate -0.2 have no second-order factor that loads both: it needs a positive "
           "correlation.";
    QTest::newRow("three factors, a product below 0")
        << QByteArray("1 .5 .4\n.5 1 -.3\n.4 -.3 1\n") << 3
        << "The three factors' correlations have no one second-order factor: the loading of factor 1 would be the root "
           "of -0.666666666666667, below 0.";
    QTest::newRow("three factors, phi 23 of 0") << QByteArray("1 .5 .4\n.5 1 0\n.4 0 1\n") << 3
                                                << "The correlation of factors 2 and 3 is 0, so the three factors have "
                                                   "no one second-order factor.";
}

void TestFactorCorrelations::saysWhenNoFactorFits()
{
    QFETCH(QByteArray, text);
    QFETCH(int, factors);
    QFETCH(QString, message);

    for (const auto method : {EstimationMethod::MinimumResidual, EstimationMethod::MaximumLikelihood}) {
        const auto result = EstimateSecondOrderLoadings(read(text, factors), method);
        QVERIFY(std::holds_alternative<Mistake>(result));
        QCOMPARE(std::get<Mistake>(result).kind, Mistake::Kind::NoEstimate);
        QCOMPARE(QString::fromStdString(std::get<Mistake>(result).message), message);
    }
}

QTEST_APPLESS_MAIN(TestFactorCorrelations)
#include "tst_factor_correlations.moc"
