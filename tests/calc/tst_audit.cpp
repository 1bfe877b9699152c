#include "calc/solve/calculation.h"
#include "calc/solve/sensitivity.h"
#include "calc/text/number_format.h"
#include "fixtures/fixture_files.h"

#include <QTest>

#include <sstream>

// Which analysis reproduces a published table: tables that R's psych and factanal printed from
// published correlation matrices (tests/fixtures/correlations/audit/, made by make_audit.R), checked
// against every convention; and how firm the result is given the matrix's printed rounding.

namespace {

using Eigen::MatrixXd;

struct AuditInputs {
    QByteArray correlations;
    QByteArray pattern;
    QByteArray phi;
};

AuditInputs auditInputs(const QString &table, const QString &phiTable = {})
{
    const QString dataSet = table.section('.', 0, 0);
    const QString phi = phiTable.isEmpty() ? table : phiTable;
    return {fixtureFile("correlations/" + dataSet + ".txt"),
            fixtureFile("correlations/audit/" + table + ".pattern.txt"),
            fixtureFile("correlations/audit/" + phi + ".phi.txt")};
}

AuditResult audit(const AuditInputs &inputs, int perturbations = 0, int starts = 10)
{
    CalculationRequest request;
    request.factors = "4";
    const std::string text = inputs.correlations.toStdString();
    CorrelationsRequest correlations;
    correlations.text = text;
    correlations.rotation.starts = starts;
    const std::string pattern = inputs.pattern.toStdString();
    const std::string phi = inputs.phi.toStdString();
    auto result = AuditCorrelations(request, correlations, {pattern, phi, perturbations});
    if (const auto *problem = std::get_if<CalculationProblem>(&result))
        qFatal("%s", problem->mistake.shown().c_str());
    return std::get<AuditResult>(std::move(result));
}

// The rows after "case NAME" and a line "KEY" in r_solutions.txt, R's 17-digit solutions.
MatrixXd rSolution(const QString &name, const std::string &key)
{
    std::istringstream lines(fixtureFile("correlations/audit/r_solutions.txt").toStdString());
    std::vector<std::vector<double>> rows;
    bool inCase = false, inBlock = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "case")
            inCase = line == "case " + name.toStdString();
        if (!std::isdigit(static_cast<unsigned char>(first[0])) && first[0] != '-') {
            inBlock = inCase && first == key;
            continue;
        }
        if (inBlock) {
            std::vector<double> row;
            std::istringstream all(line);
            for (double value; all >> value;)
                row.push_back(value);
            rows.push_back(row);
        }
    }
    MatrixXd matrix(Eigen::Index(rows.size()), Eigen::Index(rows.at(0).size()));
    for (Eigen::Index i = 0; i < matrix.rows(); ++i)
        for (Eigen::Index j = 0; j < matrix.cols(); ++j)
            matrix(i, j) = rows[std::size_t(i)][std::size_t(j)];
    return matrix;
}

} // namespace

class TestAudit : public QObject {
    Q_OBJECT

private slots:
    void ranksTheConventionThatPrintedTheTableFirst_data();
    void ranksTheConventionThatPrintedTheTableFirst();
    void namesTheOneCellAltered();
    void principalAxesStopAsPsychStopsThem_data();
    void principalAxesStopAsPsychStopsThem();
    void namesAMisprintedCellOfPhi_data();
    void namesAMisprintedCellOfPhi();
    void halfAUnitOfTheLastDigitIsWithinRounding_data();
    void halfAUnitOfTheLastDigitIsWithinRounding();
    void matchesColumnsInAnyOrderAndSign();
    void refusesTablesOfAnotherShape_data();
    void refusesTablesOfAnotherShape();
    void refusesAsManyFactorsAsVariables_data();
    void refusesAsManyFactorsAsVariables();
    void intervalNarrowsWithMoreDecimals();
    void aCellPrintedWithoutDecimalsIsRoundedAsItsColumn();
    void intervalIsTheMiddle95Percent_data();
    void intervalIsTheMiddle95Percent();
};

void TestAudit::ranksTheConventionThatPrintedTheTableFirst_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("extraction");
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<QString>("settings");
    // psych's minres + oblimin is tied with converged principal axes, the same least squares
    // solution.
    for (const char *dataSet : {"harman74", "holzinger"})
        for (const char *decimals : {"d2", "d3"}) {
            const QString base = QString(dataSet) + ".4.";
            QTest::addRow("%s psych pa promax %s", dataSet, decimals)
                << base + "pa-promax." + decimals << "paf stopped" << "promax" << "power 4, normalized target";
            QTest::addRow("%s psych minres oblimin %s", dataSet, decimals)
                << base + "minres-oblimin." + decimals << "minres" << "oblimin" << "gamma 0, no Kaiser";
            QTest::addRow("%s factanal promax %s", dataSet, decimals)
                << base + "ml-promax." + decimals << "ml" << "promax" << "power 4, raw target";
        }
}

void TestAudit::ranksTheConventionThatPrintedTheTableFirst()
{
    QFETCH(QString, table);
    QFETCH(QString, extraction);
    QFETCH(QString, rotation);
    QFETCH(QString, settings);
    const AuditResult result = audit(auditInputs(table));
    const auto &candidates = result.audit.candidates;
    const auto made = std::find_if(candidates.begin(), candidates.end(), [&](const AuditCandidate &c) {
        return c.convention.extractionText() == extraction.toStdString()
            && rotationName(c.convention.rotation.method) == rotation.toStdString()
            && c.convention.settingsText().starts_with(settings.toStdString()) && c.minimum == 1;
    });
    QVERIFY(made != candidates.end());
    // First, or tied with the first within the rounding: as many cells beyond it, and differences
    // alike to far below the last printed digit.
    const AuditCandidate &first = candidates.front();
    QCOMPARE(made->beyondRounding.size(), first.beyondRounding.size());
    QVERIFY2(made->maxDifference - first.maxDifference < 1e-6,
             qPrintable(QString::fromStdString(first.convention.extractionText() + " "
                                               + rotationName(first.convention.rotation.method) + " "
                                               + first.convention.settingsText())));
    // Every other convention lies clearly further: more cells beyond rounding, or the same
    // solution (minres and converged principal axes).
    for (const AuditCandidate &other : candidates)
        if (other.beyondRounding.size() <= first.beyondRounding.size())
            QVERIFY(other.maxDifference - first.maxDifference < 1e-6);
}

void TestAudit::namesTheOneCellAltered()
{
    // WordMeaning's loading on PA3 (the second printed column), -0.02 printed as 0.03.
    const AuditResult result =
        audit(auditInputs("harman74.4.pa-promax.d2.altered", "harman74.4.pa-promax.d2"));
    const AuditCandidate &best = result.audit.candidates.front();
    QCOMPARE(best.convention.extractionText(), "paf stopped");
    QCOMPARE(best.beyondRounding.size(), std::size_t(1));
    const DifferingCell &cell = best.beyondRounding.front();
    QCOMPARE(result.rowNames[std::size_t(cell.row)], "WordMeaning");
    QCOMPARE(cell.column, 1);
    QCOMPARE(cell.printed, 0.03);
    QVERIFY(std::abs(cell.reproduced - -0.02) <= 0.005);
    const std::string verdict = result.audit.verdict(result.rowNames);
    QVERIFY2(verdict.starts_with("No convention reproduces the table within its rounding; the closest is paf stopped "
                                 "with promax"),
             verdict.c_str());
    QVERIFY2(verdict.find("1 cell beyond rounding (row WordMeaning, column 2 of the pattern: printed 0.03, reproduced")
                 != std::string::npos,
             verdict.c_str());
}

void TestAudit::principalAxesStopAsPsychStopsThem_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::newRow("harman74: 9 iterations") << "harman74";
    QTest::newRow("holzinger: 15 iterations") << "holzinger";
}

void TestAudit::principalAxesStopAsPsychStopsThem()
{
    QFETCH(QString, dataSet);
    const QByteArray text = fixtureFile("correlations/" + dataSet + ".txt");
    const auto correlations = std::get<CorrelationMatrix>(ReadCorrelationMatrix(text.toStdString()));
    const Extraction extraction = Extract(correlations, 4, ExtractionMethod::PrincipalAxes, {50, 0.001});
    const MatrixXd psych = rSolution(dataSet + ".4.pa-promax", "unrotated");
    for (Eigen::Index j = 0; j < psych.cols(); ++j) {
        const double sign = extraction.loadings.col(j).dot(psych.col(j)) < 0 ? -1 : 1;
        QVERIFY2((sign * extraction.loadings.col(j) - psych.col(j)).cwiseAbs().maxCoeff() < 1e-10,
                 qPrintable(QString("column %1").arg(j + 1)));
    }
}

void TestAudit::namesAMisprintedCellOfPhi_data()
{
    QTest::addColumn<QByteArray>("phi");
    QTest::addColumn<int>("row"); // of the cell named, -1 for none
    QTest::addColumn<int>("column");
    // psych's Phi of minres with oblimin on Harman's tests, two decimals; MR3 with MR2 is 0.266.
    const QByteArray whole = fixtureFile("correlations/audit/harman74.4.minres-oblimin.d2.phi.txt");
    const QByteArray header = whole.left(whole.indexOf('\n') + 1);
    QTest::newRow("as printed") << whole << -1 << -1;
    QTest::newRow("below the diagonal") << QByteArray(whole).replace("MR2 0.30 0.27 ", "MR2 0.30 0.33 ") << 2 << 1;
    QTest::newRow("above the diagonal") << QByteArray(whole).replace("MR3 0.41 1.00 0.27 ", "MR3 0.41 1.00 0.33 ") << 1
                                        << 2;
    QTest::newRow("in a lower triangle")
        << header + "MR1 1.00\nMR3 0.41 1.00\nMR2 0.30 0.33 1.00\nMR4 0.40 0.38 0.32 1.00\n" << 2 << 1;
}

// A cell of the printed Phi that the analysis which printed the pattern does not give is named,
// wherever it is printed; its mirror, printed right, is not.
void TestAudit::namesAMisprintedCellOfPhi()
{
    QFETCH(QByteArray, phi);
    QFETCH(int, row);
    QFETCH(int, column);
    AuditInputs inputs = auditInputs("harman74.4.minres-oblimin.d2");
    inputs.phi = phi;
    const AuditResult result = audit(inputs);
    const AuditCandidate &best = result.audit.candidates.front();
    QCOMPARE(best.convention.rotation.method, RotationMethod::Oblimin);
    QVERIFY(!best.convention.rotation.kaiser);
    std::vector<DifferingCell> ofPhi;
    std::copy_if(best.beyondRounding.begin(), best.beyondRounding.end(), std::back_inserter(ofPhi),
                 [](const DifferingCell &cell) { return cell.phi; });
    QCOMPARE(best.beyondRounding.size(), ofPhi.size());
    if (row < 0) {
        QVERIFY(best.reproduces());
        return;
    }
    QCOMPARE(ofPhi.size(), std::size_t(1));
    QCOMPARE(ofPhi.front().row, row);
    QCOMPARE(ofPhi.front().column, column);
    QCOMPARE(ofPhi.front().printed, 0.33);
    QVERIFY(std::abs(ofPhi.front().reproduced - 0.27) <= 0.005);
    QVERIFY2(result.audit.verdict(result.rowNames)
                     .find(QString("1 cell beyond rounding (row %1, column %2 of Phi: printed 0.33")
                               .arg(row + 1)
                               .arg(column + 1)
                               .toStdString())
                 != std::string::npos,
             result.audit.verdict(result.rowNames).c_str());
}

void TestAudit::halfAUnitOfTheLastDigitIsWithinRounding_data()
{
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<double>("reproduced");
    QTest::addColumn<bool>("within");
    // Half a unit away in decimals; in binary some of these differences lie a little above it.
    QTest::newRow("0.12 from 0.125") << QByteArray("0.12") << 0.125 << true;
    QTest::newRow("0.12 from 0.115") << QByteArray("0.12") << 0.115 << true;
    QTest::newRow("-0.03 from -0.035") << QByteArray("-0.03") << -0.035 << true;
    QTest::newRow("0.35 from 0.345") << QByteArray("0.35") << 0.345 << true;
    QTest::newRow("0.456 from 0.4565") << QByteArray("0.456") << 0.4565 << true;
    QTest::newRow("0.456 from 0.4555") << QByteArray("0.456") << 0.4555 << true;
    QTest::newRow("0.7 from 0.75") << QByteArray("0.7") << 0.75 << true;
    QTest::newRow("0.12 from 0.12501") << QByteArray("0.12") << 0.12501 << false;
    QTest::newRow("0.12 from 0.11499") << QByteArray("0.12") << 0.11499 << false;
    QTest::newRow("0.456 from 0.456501") << QByteArray("0.456") << 0.456501 << false;
    QTest::newRow("0.7 from 0.6499") << QByteArray("0.7") << 0.6499 << false;
}

void TestAudit::halfAUnitOfTheLastDigitIsWithinRounding()
{
    QFETCH(QByteArray, printed);
    QFETCH(double, reproduced);
    QFETCH(bool, within);
    // One cell of the pattern, and the same cell as Phi's below the diagonal.
    const QByteArray pattern = "0.5 " + printed + "\n";
    const QByteArray phi = "1\n" + printed + " 1\n";
    AuditCandidate candidate;
    candidate.pattern = (MatrixXd(1, 2) << 0.5, reproduced).finished();
    candidate.phi = (MatrixXd(2, 2) << 1, reproduced, reproduced, 1).finished();
    ComparePrinted(ReadPrintedTable(pattern.toStdString(), 1, 2, "pattern"),
                   ReadPrintedTable(phi.toStdString(), 2, 2, "Phi", true), candidate);
    QCOMPARE(candidate.reproduces(), within);
    QCOMPARE(candidate.beyondRounding.size(), std::size_t(within ? 0 : 2));
    QVERIFY(std::abs(candidate.maxDifference - std::abs(reproduced - printed.toDouble())) < 1e-15);
}

void TestAudit::matchesColumnsInAnyOrderAndSign()
{
    MatrixXd printed(4, 3);
    printed << 0.8, 0.1, -0.2, 0.7, 0.0, 0.1, 0.1, 0.9, 0.0, -0.1, 0.2, 0.6;
    MatrixXd phi(3, 3);
    phi << 1, 0.3, 0.5, 0.3, 1, 0.4, 0.5, 0.4, 1;
    // The reproduced columns: the printed third, the first reflected, the second.
    MatrixXd reproduced(4, 3);
    reproduced << printed.col(2), -printed.col(0), printed.col(1);
    MatrixXd reproducedPhi(3, 3);
    const int order[] = {2, 0, 1};
    const double signs[] = {1, -1, 1};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            reproducedPhi(a, b) = signs[a] * signs[b] * phi(order[a], order[b]);
    AuditCandidate candidate;
    MatchColumns(printed, reproduced, reproducedPhi, candidate);
    QCOMPARE(candidate.columnOf, (std::vector<std::int64_t>{1, 2, 0}));
    QCOMPARE(candidate.signOf, (std::vector<int>{-1, 1, 1}));
    QVERIFY(candidate.pattern.isApprox(printed));
    QVERIFY(candidate.phi.isApprox(phi));

    // A reproduced pattern that is not finite still gives every printed column a place of its own.
    AuditCandidate nowhere;
    MatchColumns(printed, MatrixXd::Constant(printed.rows(), 3, std::nan("")), reproducedPhi, nowhere);
    std::vector<std::int64_t> places = nowhere.columnOf;
    std::sort(places.begin(), places.end());
    QCOMPARE(places, (std::vector<std::int64_t>{0, 1, 2}));
}

void TestAudit::refusesTablesOfAnotherShape_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("phi");
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("message");
    const QByteArray pattern = fixtureFile("correlations/audit/harman74.4.minres-oblimin.d2.pattern.txt");
    const QByteArray phi = fixtureFile("correlations/audit/harman74.4.minres-oblimin.d2.phi.txt");
    QTest::newRow("no pattern") << QByteArray() << phi << int(CalculationInput::Pattern)
                                << "The published pattern's text is empty.";
    QTest::newRow("a row missing") << pattern.left(pattern.lastIndexOf('\n', -2) + 1) << phi
                                   << int(CalculationInput::Pattern) << "";
    QTest::newRow("Phi of three factors")
        << pattern << QByteArray("1\n.5 1\n.4 .3 1\n") << int(CalculationInput::FactorCorrelations) << "";
}

void TestAudit::refusesTablesOfAnotherShape()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, phi);
    QFETCH(int, input);
    QFETCH(QString, message);
    CalculationRequest request;
    request.factors = "4";
    CorrelationsRequest correlations;
    const std::string text = fixtureFile("correlations/harman74.txt").toStdString();
    correlations.text = text;
    const std::string patternText = pattern.toStdString(), phiText = phi.toStdString();
    const auto result = AuditCorrelations(request, correlations, {patternText, phiText, 0});
    const auto *problem = std::get_if<CalculationProblem>(&result);
    QVERIFY(problem);
    QCOMPARE(int(problem->input), input);
    if (!message.isEmpty())
        QCOMPARE(QString::fromStdString(problem->mistake.message), message);
}

void TestAudit::refusesAsManyFactorsAsVariables_data()
{
    QTest::addColumn<int>("factors"); // of four variables
    QTest::newRow("as many") << 4;
    QTest::newRow("more") << 5;
}

// The audit refuses it itself, as the analysis does, whichever entry leads to it.
void TestAudit::refusesAsManyFactorsAsVariables()
{
    QFETCH(int, factors);
    const std::string text = "1 .5 .4 .3\n.5 1 .45 .35\n.4 .45 1 .25\n.3 .35 .25 1\n";
    const auto correlations = std::get<CorrelationMatrix>(ReadCorrelationMatrix(text));
    const PrintedTable pattern{MatrixXd::Constant(4, factors, 0.3), MatrixXd::Constant(4, factors, 0.005), {}};
    AnalysisSettings settings{factors};
    settings.rotation.starts = 2;
    const auto audited = AuditPublishedTable(correlations, settings, pattern, std::nullopt);
    const auto *mistake = std::get_if<Mistake>(&audited);
    QVERIFY(mistake);
    QCOMPARE(mistake->kind, Mistake::Kind::FactorsBeyondVariables);
    QCOMPARE(QString::fromStdString(mistake->message),
             QString("%1 factors cannot be extracted from 4 variables: the number of factors must range from 2 to 3.")
                 .arg(factors));

    const std::string factorCount = std::to_string(factors);
    CalculationRequest request;
    request.factors = factorCount;
    CorrelationsRequest given;
    given.text = text;
    std::string printed;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < factors; ++j)
            printed += j + 1 < factors ? "0.3 " : "0.3\n";
    const auto result = AuditCorrelations(request, given, {printed, {}, 0});
    const auto *problem = std::get_if<CalculationProblem>(&result);
    QVERIFY(problem);
    QCOMPARE(problem->input, CalculationInput::FactorCount);
    QCOMPARE(problem->mistake.kind, Mistake::Kind::FactorsBeyondVariables);
}

void TestAudit::intervalNarrowsWithMoreDecimals()
{
    // Harman's matrix as printed (3 decimals) and rounded to 2: the omega of the same analysis
    // lies in a wider interval when the matrix says less.
    const QByteArray printed = fixtureFile("correlations/harman74.txt");
    const auto matrix = std::get<CorrelationMatrix>(ReadCorrelationMatrix(printed.toStdString()));
    std::string twoDecimals;
    for (Eigen::Index i = 0; i < matrix.values.rows(); ++i) {
        for (Eigen::Index j = 0; j < matrix.values.cols(); ++j)
            twoDecimals += (j ? " " : "") + formatFixed(matrix.values(i, j), 2);
        twoDecimals += '\n';
    }
    const AuditInputs three = auditInputs("harman74.4.minres-oblimin.d2");
    const AuditInputs two{QByteArray::fromStdString(twoDecimals), three.pattern, three.phi};
    const AuditResult fromThree = audit(three, 40, 2);
    const AuditResult fromTwo = audit(two, 40, 2);
    for (const AuditResult *result : {&fromThree, &fromTwo}) {
        QVERIFY(result->sensitivity && result->sensitivity->omegaHierarchical);
        QCOMPARE(result->sensitivity->draws, 40);
        const Interval &omega = *result->sensitivity->omegaHierarchical;
        QVERIFY(omega.low <= omega.point && omega.point <= omega.high);
    }
    const auto width = [](const AuditResult &result) {
        return result.sensitivity->omegaHierarchical->high - result.sensitivity->omegaHierarchical->low;
    };
    QVERIFY2(width(fromThree) > 0 && width(fromTwo) > 3 * width(fromThree),
             qPrintable(QString("%1 and %2").arg(width(fromThree)).arg(width(fromTwo))));
}

void TestAudit::aCellPrintedWithoutDecimalsIsRoundedAsItsColumn()
{
    // Harman's smallest correlation, .005, printed as a spreadsheet shortens it ("0") and with the
    // matrix's three decimals ("0.000"): the two mean the same, and are redrawn alike.
    const QByteArray printed = fixtureFile("correlations/harman74.txt");
    const auto matrix = std::get<CorrelationMatrix>(ReadCorrelationMatrix(printed.toStdString()));
    const auto textWith = [&](const char *shortened) {
        std::string text;
        for (Eigen::Index i = 0; i < matrix.values.rows(); ++i) {
            for (Eigen::Index j = 0; j < matrix.values.cols(); ++j)
                text += (j ? "\t" : "") + (std::abs(matrix.values(i, j)) < 0.006 ? shortened : formatFixed(matrix.values(i, j), 3));
            text += '\n';
        }
        return QByteArray::fromStdString(text);
    };
    const AuditInputs inputs = auditInputs("harman74.4.minres-oblimin.d2");
    const AuditResult whole = audit({textWith("0"), inputs.pattern, inputs.phi}, 20, 2);
    const AuditResult decimals = audit({textWith("0.000"), inputs.pattern, inputs.phi}, 20, 2);
    const Sensitivity &a = *whole.sensitivity;
    const Sensitivity &b = *decimals.sensitivity;
    QCOMPARE(a.omegaHierarchical->low, b.omegaHierarchical->low);
    QCOMPARE(a.omegaHierarchical->high, b.omegaHierarchical->high);
    QCOMPARE(a.omegaTotal->high, b.omegaTotal->high);
    // Every value lies within its own interval: the matrix as printed is one that its rounding allows.
    std::vector<Interval> intervals = a.loadings;
    intervals.insert(intervals.end(), a.general.begin(), a.general.end());
    for (const auto &coefficient : {a.omegaHierarchical, a.omegaTotal, a.explainedCommonVariance})
        intervals.push_back(*coefficient);
    // A reference far from what the redrawn matrices give still lies within its interval.
    AuditCandidate shifted = whole.audit.candidates.front();
    shifted.pattern(0, 0) += 0.2;
    const Sensitivity far = PerturbAnalysis(whole.correlations, 4, shifted.convention, shifted, 5, 1,
                                            EstimationMethod::MinimumResidual);
    intervals.push_back(far.loadings.front());
    for (const Interval &interval : intervals)
        QVERIFY2(interval.low <= interval.point && interval.point <= interval.high,
                 qPrintable(QString("%1 in [%2, %3]").arg(interval.point).arg(interval.low).arg(interval.high)));
    QCOMPARE(far.loadings.front().high, shifted.pattern(0, 0));
}

void TestAudit::intervalIsTheMiddle95Percent_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("point");
    QTest::addColumn<double>("low"); // R 4.2: quantile(values, c(.025, .975)), widened to the point
    QTest::addColumn<double>("high");
    QList<double> upTo41, cubes;
    for (int i = 41; i >= 1; --i)
        upTo41 << i;
    for (int i = 1; i <= 200; ++i)
        cubes << std::pow(i / 200.0, 3);
    const QList<double> omegas{0.61, 0.58, 0.66, 0.52, 0.63, 0.59, 0.70, 0.55, 0.64, 0.60};
    QTest::newRow("ten omegas") << omegas << 0.6 << 0.52675000000000005 << 0.69099999999999995;
    QTest::newRow("1 to 41: order statistics") << upTo41 << 21.0 << 2.0 << 40.0;
    QTest::newRow("two") << QList<double>{0.3, 0.1} << 0.2 << 0.105 << 0.29500000000000004;
    QTest::newRow("200 cubes") << cubes << 0.125 << 2.6715625000000001e-05 << 9.2721769062500003e-01;
    QTest::newRow("one") << QList<double>{0.4} << 0.4 << 0.4 << 0.4;
    QTest::newRow("none: the point") << QList<double>{} << 0.5 << 0.5 << 0.5;
    QTest::newRow("a point above them") << omegas << 0.695 << 0.52675000000000005 << 0.695;
}

void TestAudit::intervalIsTheMiddle95Percent()
{
    QFETCH(QList<double>, values);
    QFETCH(double, point);
    QFETCH(double, low);
    QFETCH(double, high);
    const Interval interval = redrawnInterval(point, std::vector<double>(values.begin(), values.end()));
    QCOMPARE(interval.point, point);
    QVERIFY2(std::abs(interval.low - low) < 1e-12, qPrintable(QString::number(interval.low, 'g', 17)));
    QVERIFY2(std::abs(interval.high - high) < 1e-12, qPrintable(QString::number(interval.high, 'g', 17)));
}

QTEST_APPLESS_MAIN(TestAudit)
#include "tst_audit.moc"
