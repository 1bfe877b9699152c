#include "calc/analysis/analysis.h"
#include "calc/analysis/factor_count.h"
#include "calc/analysis/quantile.h"
#include "calc/analysis/rotation_criteria.h"
#include "calc/text/matrix_errors.h"
#include "fixtures/fixture_files.h"

#include <QTest>

#include <map>
#include <sstream>

// The analysis of a correlation matrix against the tight optimum that an independent script
// (tests/fixtures/correlations/expected.py, numpy and scipy) computed for published data sets, and
// against R's programs at their own tolerances.

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

CorrelationMatrix readCorrelations(const QString &name)
{
    const QByteArray text = fixtureFile("correlations/" + name + ".txt");
    auto read = ReadCorrelationMatrix(text.toStdString());
    if (const auto *mistake = std::get_if<Mistake>(&read))
        qFatal("%s: %s", qPrintable(name), mistake->shown().c_str());
    return std::get<CorrelationMatrix>(std::move(read));
}

// A solution file: "key value..." lines, and the blocks "communalities", "pattern", "phi".
struct Expected {
    std::map<std::string, std::vector<double>> values;
    VectorXd communalities;
    MatrixXd pattern;
    MatrixXd phi;
};

Expected readExpected(const QString &name)
{
    std::istringstream lines(fixtureFile("correlations/" + name).toStdString());
    Expected expected;
    std::vector<std::vector<double>> *block = nullptr;
    std::vector<std::vector<double>> communalities, pattern, phi;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "communalities" || first == "pattern" || first == "phi") {
            block = first == "communalities" ? &communalities : first == "pattern" ? &pattern : &phi;
            continue;
        }
        std::vector<double> numbers;
        std::istringstream all(line);
        for (std::string word; all >> word;)
            numbers.push_back(std::strtod(word.c_str(), nullptr));
        if (block && !first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-'))
            block->push_back(numbers);
        else if (!first.empty())
            expected.values[first] = std::vector<double>(numbers.begin() + 1, numbers.end());
    }
    const auto matrix = [](const std::vector<std::vector<double>> &rows) {
        MatrixXd m(Eigen::Index(rows.size()), rows.empty() ? 0 : Eigen::Index(rows.front().size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = 0; j < rows[i].size(); ++j)
                m(Eigen::Index(i), Eigen::Index(j)) = rows[i][j];
        return m;
    };
    if (!communalities.empty())
        expected.communalities = matrix(communalities).row(0).transpose();
    expected.pattern = matrix(pattern);
    expected.phi = matrix(phi);
    return expected;
}

// The largest difference between two patterns, each column of `theirs` matched to the column of
// `ours` it lies closest to, sign included; Phi compared in the same order and signs.
double largestDifference(const MatrixXd &ours, const MatrixXd &ourPhi, const MatrixXd &theirs, const MatrixXd &theirPhi)
{
    const Eigen::Index k = ours.cols();
    std::vector<Eigen::Index> order(static_cast<std::size_t>(k));
    std::vector<double> signs(static_cast<std::size_t>(k));
    std::vector<bool> used(static_cast<std::size_t>(k), false);
    double largest = 0;
    for (Eigen::Index j = 0; j < k; ++j) {
        double best = 1e300;
        for (Eigen::Index l = 0; l < k; ++l)
            for (double sign : {1.0, -1.0})
                if (const double d = (ours.col(j) - sign * theirs.col(l)).cwiseAbs().maxCoeff();
                    !used[std::size_t(l)] && d < best) {
                    best = d;
                    order[std::size_t(j)] = l;
                    signs[std::size_t(j)] = sign;
                }
        used[std::size_t(order[std::size_t(j)])] = true;
        largest = std::max(largest, best);
    }
    for (Eigen::Index j = 0; j < k; ++j)
        for (Eigen::Index l = 0; l < k; ++l)
            largest = std::max(largest, std::abs(ourPhi(j, l) - signs[std::size_t(j)] * signs[std::size_t(l)]
                                                                * theirPhi(order[std::size_t(j)], order[std::size_t(l)])));
    return largest;
}

ExtractionMethod extractionOf(const QString &name)
{
    return name == "ml" ? ExtractionMethod::MaximumLikelihood
         : name == "paf" ? ExtractionMethod::PrincipalAxes
                         : ExtractionMethod::MinimumResidual;
}

// The rotation a fixture's name gives: oblimin, oblimin-nokaiser, quartimin, geomin-0.01,
// varimax, promax-4-raw, promax-4-normalized, none.
RotationSettings rotationOf(const QString &name)
{
    RotationSettings settings;
    const QStringList parts = name.split('-');
    const QString method = parts.front();
    settings.method = method == "quartimin" ? RotationMethod::Quartimin
                    : method == "geomin"    ? RotationMethod::Geomin
                    : method == "promax"    ? RotationMethod::Promax
                    : method == "varimax"   ? RotationMethod::Varimax
                    : method == "none"      ? RotationMethod::None
                                            : RotationMethod::Oblimin;
    settings.kaiser = !name.endsWith("nokaiser");
    if (settings.method == RotationMethod::Geomin)
        settings.epsilon = parts.at(1).toDouble();
    if (settings.method == RotationMethod::Promax) {
        settings.promaxPower = parts.at(1).toDouble();
        settings.promaxTarget = parts.at(2) == "raw" ? PromaxTarget::Raw : PromaxTarget::Normalized;
    }
    return settings;
}

std::int64_t observationsOf(const QString &dataset)
{
    const std::map<QString, std::int64_t> observations{
        {"harman74", 145}, {"thurstone", 213}, {"holzinger", 355}, {"bechtoldt1", 212}, {"reise", 35000}};
    return observations.at(dataset);
}

FactorAnalysis analyse(const QString &dataset, int factors, const QString &extraction, const QString &rotation)
{
    auto analysed = Analyse(readCorrelations(dataset), {factors, extractionOf(extraction), {}, rotationOf(rotation),
                                                        observationsOf(dataset)});
    if (const auto *mistake = std::get_if<Mistake>(&analysed))
        qFatal("%s", mistake->shown().c_str());
    return std::get<FactorAnalysis>(std::move(analysed));
}

// A rotation criterion as published (Bernaards & Jennrich, 2005), sum by sum: oblimin's gamma or
// geomin's epsilon as `parameter`.
double definedCriterion(RotationCriterion kind, double parameter, const MatrixXd &l)
{
    const Eigen::Index v = l.rows(), k = l.cols();
    double q = 0;
    if (kind == RotationCriterion::Oblimin) {
        // 1/4 sum over j != m of [sum_i L_ij^2 L_im^2 - (gamma/v) (sum_i L_ij^2)(sum_i L_im^2)]
        for (Eigen::Index j = 0; j < k; ++j)
            for (Eigen::Index m = 0; m < k; ++m) {
                if (m == j)
                    continue;
                double products = 0, first = 0, second = 0;
                for (Eigen::Index i = 0; i < v; ++i) {
                    products += l(i, j) * l(i, j) * l(i, m) * l(i, m);
                    first += l(i, j) * l(i, j);
                    second += l(i, m) * l(i, m);
                }
                q += (products - parameter / double(v) * first * second) / 4;
            }
    } else if (kind == RotationCriterion::Geomin) {
        // sum_i (prod_j (L_ij^2 + epsilon))^(1/k)
        for (Eigen::Index i = 0; i < v; ++i) {
            double product = 1;
            for (Eigen::Index j = 0; j < k; ++j)
                product *= l(i, j) * l(i, j) + parameter;
            q += std::pow(product, 1.0 / double(k));
        }
    } else {
        // -1/4 sum_j sum_i (L_ij^2 - mean_i L_ij^2)^2
        for (Eigen::Index j = 0; j < k; ++j) {
            double mean = 0;
            for (Eigen::Index i = 0; i < v; ++i)
                mean += l(i, j) * l(i, j) / double(v);
            for (Eigen::Index i = 0; i < v; ++i)
                q -= (l(i, j) * l(i, j) - mean) * (l(i, j) * l(i, j) - mean) / 4;
        }
    }
    return q;
}

} // namespace

class TestAnalysis : public QObject {
    Q_OBJECT

private slots:
    void reachesTheTightOptimum_data();
    void reachesTheTightOptimum();
    void liesWithinRsTolerance_data();
    void liesWithinRsTolerance();
    void saysWhenTheObjectiveHasSeveralMinima();
    void keepsMinimaOfOneCriterionApart();
    void holdsAHeywoodCaseAtTheBound_data();
    void holdsAHeywoodCaseAtTheBound();
    void criteriaFollowTheirDefinitions_data();
    void criteriaFollowTheirDefinitions();
    void rotationEndsAtAMinimumOfTheDefinition_data();
    void rotationEndsAtAMinimumOfTheDefinition();
    void promaxFitsItsTarget_data();
    void promaxFitsItsTarget();
    void refusesWhatNoDataCanGive_data();
    void refusesWhatNoDataCanGive();
    void namesWhereTheTextDepartsFromAMatrix_data();
    void namesWhereTheTextDepartsFromAMatrix();
    void readsTheMatrixAsPrinted();
    void suggestsTheNumberOfFactors();
    void quantileIsRsDefault_data();
    void quantileIsRsDefault();
    void parallelAnalysisSimulatesCentredData();
};

void TestAnalysis::reachesTheTightOptimum_data()
{
    QTest::addColumn<QString>("name"); // DATASET.K.EXTRACTION.ROTATION
    // Every rotation on one data set and extraction each, and the cases with something to show:
    // maximum likelihood's better minimum (reise 4), a Heywood case (bechtoldt1 6), geomin's several
    // minima (harman74 5), Kaiser's normalisation off.
    const QStringList rotations{"oblimin",  "oblimin-nokaiser",    "quartimin",    "geomin-0.01", "varimax",
                                "promax-4-raw", "promax-4-normalized", "promax-3-raw", "none"};
    for (const QString prefix : {"harman74.5.minres", "thurstone.3.ml", "holzinger.4.paf"})
        for (const QString &rotation : rotations)
            QTest::newRow(qPrintable(prefix + "." + rotation)) << prefix + "." + rotation;
    for (const char *name : {"thurstone.3.minres.geomin-0.001", "reise.4.ml.none", "reise.4.ml.oblimin",
                             "bechtoldt1.6.minres.none", "bechtoldt1.6.paf.oblimin", "harman74.4.ml.geomin-0.01",
                             "reise.5.minres.oblimin-nokaiser"})
        QTest::newRow(name) << name;
}

void TestAnalysis::reachesTheTightOptimum()
{
    QFETCH(QString, name);
    const QStringList parts = name.split('.');
    const QString rotation = parts.mid(3).join('.');
    const FactorAnalysis analysis = analyse(parts[0], parts[1].toInt(), parts[2], rotation);
    const Expected expected = readExpected(name + ".expected");

    QVERIFY(analysis.extraction.converged);
    QVERIFY(std::abs(analysis.extraction.criterion - expected.values.at("extraction_criterion")[0]) < 1e-9);
    QVERIFY((analysis.communalities() - expected.communalities).cwiseAbs().maxCoeff() < 1e-6);
    QVERIFY(std::abs(analysis.fit.rmsr - expected.values.at("rmsr")[0]) < 1e-9);
    if (const auto fit = expected.values.find("fit"); fit != expected.values.end()) {
        QVERIFY(analysis.fit.chiSquare);
        QVERIFY(std::abs(analysis.fit.chiSquare->chiSquare - fit->second[0]) < 1e-6 * fit->second[0]);
        QCOMPARE(double(analysis.fit.chiSquare->degreesOfFreedom), fit->second[1]);
        QVERIFY(std::abs(analysis.fit.chiSquare->p - fit->second[2]) < 1e-9);
        QVERIFY(std::abs(analysis.fit.chiSquare->rmsea - fit->second[3]) < 1e-9);
        QVERIFY(std::abs(analysis.fit.chiSquare->tli - fit->second[4]) < 1e-9);
    }
    const double difference =
        largestDifference(analysis.rotation.pattern, analysis.rotation.phi, expected.pattern, expected.phi);
    QVERIFY2(difference < 1e-6, qPrintable(QString("differs by %1").arg(difference)));
    QVERIFY(std::abs(analysis.rotation.criterion - expected.values.at("criterion")[0]) < 1e-9);
    if (rotation != "none" && !rotation.startsWith("promax"))
        QVERIFY(analysis.rotation.gradientNorm < 1e-12);
    // P Phi P' reproduces the extraction's loadings' A A'.
    const MatrixXd &p = analysis.rotation.pattern;
    const MatrixXd &a = analysis.extraction.loadings;
    QVERIFY((p * analysis.rotation.phi * p.transpose() - a * a.transpose()).cwiseAbs().maxCoeff() < 1e-10);
}

void TestAnalysis::liesWithinRsTolerance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("tolerance");
    // psych's and factanal's extraction, GPArotation from the identity, stats::varimax and promax,
    // each as far off as its own stopping rule leaves it (and no further).
    QTest::newRow("psych minres") << "harman74.4.minres.none" << 1e-4;
    QTest::newRow("psych ml") << "holzinger.4.ml.none" << 1e-4;
    QTest::newRow("factanal") << "thurstone.3.ml.factanal" << 1e-4;
    QTest::newRow("GPArotation oblimin") << "harman74.4.minres.oblimin" << 1e-4;
    QTest::newRow("GPArotation oblimin without Kaiser") << "holzinger.4.ml.oblimin-nokaiser" << 1e-4;
    QTest::newRow("varimax") << "holzinger.4.minres.varimax" << 1e-2;
    QTest::newRow("promax") << "thurstone.3.minres.promax-4-raw" << 1e-2;
}

void TestAnalysis::liesWithinRsTolerance()
{
    QFETCH(QString, name);
    QFETCH(double, tolerance);
    const QStringList parts = name.split('.');
    const QString rotation = parts[3] == "factanal" ? "none" : parts.mid(3).join('.');
    const FactorAnalysis analysis = analyse(parts[0], parts[1].toInt(), parts[2], rotation);
    const bool extractionOnly = rotation == "none";
    const Expected r = readExpected(extractionOnly ? parts.mid(0, 3).join('.') + (parts[3] == "factanal" ? ".factanal" : "")
                                                         + ".r.expected"
                                                   : name + ".r.expected");
    QVERIFY((analysis.communalities() - r.communalities).cwiseAbs().maxCoeff() < tolerance);
    if (!extractionOnly) {
        const double difference = largestDifference(analysis.rotation.pattern, analysis.rotation.phi, r.pattern,
                                                     r.phi.size() ? r.phi : MatrixXd(MatrixXd::Identity(r.pattern.cols(), r.pattern.cols())));
        QVERIFY2(difference < tolerance, qPrintable(QString("differs by %1").arg(difference)));
    }
}

void TestAnalysis::saysWhenTheObjectiveHasSeveralMinima()
{
    // Maximum likelihood on Reise's data ends, from R's start and its optimiser, at .0857 where
    // .0820 is the minimum; least squares on Harman's 24 tests with 5 factors has a second minimum
    // at .3776 that only random starts find; geomin there has several.
    const FactorAnalysis reise = analyse("reise", 4, "ml", "none");
    QVERIFY(reise.extraction.minima > 1);
    QVERIFY(std::abs(reise.extraction.criterion - 0.082033462977457949) < 1e-9);
    QVERIFY(analyse("harman74", 5, "minres", "none").extraction.minima > 1);
    const FactorAnalysis harman = analyse("harman74", 5, "minres", "geomin-0.01");
    QVERIFY(harman.rotation.minima.size() > 1);
    QCOMPARE(harman.rotation.starts, 101);
    QCOMPARE(harman.rotation.converged, 101);
    int reached = 0;
    for (const RotationMinimum &minimum : harman.rotation.minima)
        reached += minimum.starts;
    QCOMPARE(reached, harman.rotation.converged);
    const auto said = [](const FactorAnalysis &analysis) {
        return std::any_of(analysis.notes.begin(), analysis.notes.end(), [](const std::string &note) {
            return note.find("more than one minimum") != std::string::npos;
        });
    };
    QVERIFY(said(reise));
    QVERIFY(said(harman));
    QVERIFY(!said(analyse("thurstone", 3, "minres", "oblimin")));
}

// Two variables on each of three lines 60 degrees apart: turning the loadings by 60 degrees permutes
// their rows (some reflected), so that each minimum of geomin has two images with its criterion,
// to the last digits, and other patterns. They are three minima, not one.
void TestAnalysis::keepsMinimaOfOneCriterionApart()
{
    const double pi = std::acos(-1.0);
    MatrixXd a(6, 2);
    for (int line = 0; line < 3; ++line)
        for (int m = 0; m < 2; ++m) {
            const double angle = 0.2 + line * pi / 3, length = m == 0 ? 0.8 : 0.6;
            a.row(2 * line + m) << length * std::cos(angle), length * std::sin(angle);
        }
    RotationSettings settings;
    settings.method = RotationMethod::Geomin;
    const Rotation rotation = Rotate(a, settings);
    QCOMPARE(rotation.converged, rotation.starts);
    QCOMPARE(rotation.minima.size(), std::size_t(3));
    for (const RotationMinimum &minimum : rotation.minima) {
        QVERIFY(std::abs(minimum.criterion - rotation.criterion) < 1e-12);
        QVERIFY2(minimum.starts >= 10, qPrintable(QString("reached by %1").arg(minimum.starts)));
    }
    for (std::size_t m = 0; m < 3; ++m)
        for (std::size_t n = m + 1; n < 3; ++n) {
            const RotationMinimum &one = rotation.minima[m], &other = rotation.minima[n];
            QVERIFY(largestDifference(one.pattern, one.phi, other.pattern, other.phi) > 0.1);
        }
    QVERIFY(std::any_of(rotation.notes.begin(), rotation.notes.end(), [](const std::string &note) {
        return note.find("more than one minimum") != std::string::npos;
    }));
}

void TestAnalysis::holdsAHeywoodCaseAtTheBound_data()
{
    QTest::addColumn<QString>("name");     // DATASET.K, with DATASET.K.ml.heywood.expected by heywood.py
    QTest::addColumn<QString>("variable"); // the one the likelihood would explain wholly
    QTest::newRow("thurstone33.3") << "thurstone33.3" << "Paragraph_Reading";
    QTest::newRow("bechtoldt1.6") << "bechtoldt1.6" << "Word_Number";
}

// Where the likelihood falls on as a uniqueness goes to 0, the search ends at the bound with the
// uniqueness held there, converged in the others, at the bounded optimum of an independent search.
void TestAnalysis::holdsAHeywoodCaseAtTheBound()
{
    QFETCH(QString, name);
    QFETCH(QString, variable);
    const CorrelationMatrix correlations = readCorrelations(name.section('.', 0, 0));
    const Extraction extraction =
        Extract(correlations, name.section('.', 1).toInt(), ExtractionMethod::MaximumLikelihood);
    const Expected expected = readExpected(name + ".ml.heywood.expected");

    QCOMPARE(extraction.converged, expected.values.at("converged")[0] == 1);
    QVERIFY(extraction.gradientNorm < 1e-10);
    std::vector<std::int64_t> heywood;
    for (const double i : expected.values.at("heywood"))
        heywood.push_back(std::int64_t(i));
    QCOMPARE(extraction.heywood, heywood);
    QCOMPARE(correlations.variableName(heywood.front()), variable.toStdString());
    for (const std::int64_t i : heywood)
        QCOMPARE(extraction.uniquenesses(Eigen::Index(i)), kSmallestUniqueness);
    const std::vector<double> &uniquenesses = expected.values.at("uniquenesses");
    QCOMPARE(std::size_t(extraction.uniquenesses.size()), uniquenesses.size());
    for (std::size_t i = 0; i < uniquenesses.size(); ++i)
        QVERIFY2(std::abs(extraction.uniquenesses(Eigen::Index(i)) - uniquenesses[i]) < 1e-8,
                 qPrintable(QString("uniqueness %1: %2, not %3")
                                .arg(i + 1)
                                .arg(extraction.uniquenesses(Eigen::Index(i)), 0, 'g', 17)
                                .arg(uniquenesses[i], 0, 'g', 17)));
    // F at the bound is computed from Psi^-1/2 R Psi^-1/2, of the order of 1e6: its rounding is near 1e-12.
    QVERIFY2(std::abs(extraction.criterion - expected.values.at("extraction_criterion")[0]) < 1e-10,
             qPrintable(QString::number(extraction.criterion, 'g', 17)));
    const std::string note = "The uniqueness of " + variable.toStdString() + " is held at ";
    QVERIFY(std::any_of(extraction.notes.begin(), extraction.notes.end(), [&](const std::string &said) {
        return said.starts_with(note) && said.find("(a Heywood case)") != std::string::npos;
    }));
}

void TestAnalysis::criteriaFollowTheirDefinitions_data()
{
    QTest::addColumn<int>("criterion"); // RotationCriterion
    QTest::addColumn<double>("parameter");
    QTest::newRow("quartimin, gamma 0") << int(RotationCriterion::Oblimin) << 0.0;
    QTest::newRow("biquartimin, gamma 0.5") << int(RotationCriterion::Oblimin) << 0.5;
    QTest::newRow("covarimin, gamma 1") << int(RotationCriterion::Oblimin) << 1.0;
    QTest::newRow("oblimin, gamma -0.5") << int(RotationCriterion::Oblimin) << -0.5;
    QTest::newRow("geomin, epsilon 0.01") << int(RotationCriterion::Geomin) << 0.01;
    QTest::newRow("geomin, epsilon 0.001") << int(RotationCriterion::Geomin) << 0.001;
    QTest::newRow("geomin, epsilon 0.5") << int(RotationCriterion::Geomin) << 0.5;
    QTest::newRow("varimax") << int(RotationCriterion::Varimax) << 0.0;
}

// Each criterion as published, sum by sum (Bernaards & Jennrich, 2005), on a pattern of mixed
// signs with unequal columns; the gradient against central differences of that definition.
void TestAnalysis::criteriaFollowTheirDefinitions()
{
    QFETCH(int, criterion);
    QFETCH(double, parameter);
    const auto kind = RotationCriterion(criterion);
    MatrixXd pattern(7, 3);
    pattern << 0.8, 0.3, -0.2, 0.7, -0.1, 0.4, 0.1, 0.9, 0.2, -0.3, 0.5, 0.6, 0.4, 0.4, 0.45, 0.05, -0.6, 0.7, 0.55,
        0.15, -0.35;
    const auto defined = [&](const MatrixXd &l) { return definedCriterion(kind, parameter, l); };
    const CriterionValue value = evaluateCriterion(kind, parameter, pattern);
    QVERIFY2(std::abs(value.value - defined(pattern)) < 1e-14,
             qPrintable(QString("%1, defined %2").arg(value.value, 0, 'g', 17).arg(defined(pattern), 0, 'g', 17)));
    QCOMPARE(value.gradient.rows(), pattern.rows());
    QCOMPARE(value.gradient.cols(), pattern.cols());
    constexpr double h = 1e-6;
    for (Eigen::Index i = 0; i < pattern.rows(); ++i)
        for (Eigen::Index j = 0; j < pattern.cols(); ++j) {
            MatrixXd up = pattern, down = pattern;
            up(i, j) += h;
            down(i, j) -= h;
            const double difference = (defined(up) - defined(down)) / (2 * h);
            QVERIFY2(std::abs(value.gradient(i, j) - difference) < 1e-8,
                     qPrintable(QString("L(%1, %2): %3, differences %4")
                                    .arg(i)
                                    .arg(j)
                                    .arg(value.gradient(i, j), 0, 'g', 17)
                                    .arg(difference, 0, 'g', 17)));
        }
}

void TestAnalysis::rotationEndsAtAMinimumOfTheDefinition_data()
{
    QTest::addColumn<QString>("rotation"); // as a fixture's name gives it
    QTest::addColumn<double>("parameter"); // gamma or epsilon
    QTest::newRow("biquartimin, gamma 0.5") << "oblimin-nokaiser" << 0.5;
    QTest::newRow("oblimin, gamma -0.5, Kaiser") << "oblimin" << -0.5;
    QTest::newRow("geomin, epsilon 0.5") << "geomin-0.5" << 0.5;
}

// Settings that no fixture has: the rotation ends where the criterion as published, of the
// pattern's rows normalised where Kaiser's normalisation is on, rises along every direction that
// moves one factor's axis.
void TestAnalysis::rotationEndsAtAMinimumOfTheDefinition()
{
    QFETCH(QString, rotation);
    QFETCH(double, parameter);
    RotationSettings settings = rotationOf(rotation);
    if (settings.method == RotationMethod::Oblimin)
        settings.gamma = parameter;
    const MatrixXd a = Extract(readCorrelations("thurstone"), 3, ExtractionMethod::MinimumResidual).loadings;
    const Rotation rotated = Rotate(a, settings);
    const RotationCriterion kind =
        settings.method == RotationMethod::Geomin ? RotationCriterion::Geomin : RotationCriterion::Oblimin;
    const VectorXd weights = settings.kaiser ? VectorXd(a.rowwise().norm()) : VectorXd::Ones(a.rows());
    // L = A T'^-1 with Phi = T'T: T' = (L'L)^-1 L'A.
    const MatrixXd &l = rotated.pattern;
    const MatrixXd t = (l.transpose() * l).ldlt().solve(l.transpose() * a).transpose();
    QVERIFY((l * t.transpose() - a).cwiseAbs().maxCoeff() < 1e-10);
    QVERIFY((t.transpose() * t - rotated.phi).cwiseAbs().maxCoeff() < 1e-10);
    const auto criterionAt = [&](const MatrixXd &axes) {
        return definedCriterion(kind, parameter,
                                weights.cwiseInverse().asDiagonal() * (a * axes.transpose().inverse()));
    };
    const double here = criterionAt(t);
    QVERIFY2(std::abs(rotated.criterion - here) < 1e-12,
             qPrintable(QString("%1, defined %2").arg(rotated.criterion, 0, 'g', 17).arg(here, 0, 'g', 17)));
    const Eigen::Index k = t.cols();
    for (Eigen::Index j = 0; j < k; ++j) {
        // The directions that keep axis j's length, to first order.
        const MatrixXd directions =
            MatrixXd(Eigen::HouseholderQR<MatrixXd>(t.col(j)).householderQ()).rightCols(k - 1);
        for (Eigen::Index d = 0; d < k - 1; ++d)
            for (const double step : {1e-4, -1e-4}) {
                MatrixXd moved = t;
                moved.col(j) = (t.col(j) + step * directions.col(d)).normalized();
                QVERIFY2(criterionAt(moved) > here, qPrintable(QString("axis %1, direction %2, step %3: %4 below")
                                                                   .arg(j)
                                                                   .arg(d)
                                                                   .arg(step)
                                                                   .arg(here - criterionAt(moved))));
            }
    }
}

void TestAnalysis::promaxFitsItsTarget_data()
{
    QTest::addColumn<double>("power");
    QTest::addColumn<bool>("normalized");
    QTest::newRow("power 2, raw") << 2.0 << false;
    QTest::newRow("power 2, normalized") << 2.0 << true;
    QTest::newRow("power 3, normalized") << 3.0 << true;
    QTest::newRow("power 2.5, raw") << 2.5 << false;
}

// Promax by its definition (Hendrickson & White, 1964): the target is the varimax pattern B (its
// rows of unit length for the normalized target) with each entry raised to the power, keeping its
// sign; U fits B U to it by least squares, its columns scaled so that Phi = (U'U)^-1 has a unit
// diagonal; the pattern is B U, its rows scaled back.
void TestAnalysis::promaxFitsItsTarget()
{
    QFETCH(double, power);
    QFETCH(bool, normalized);
    const MatrixXd a = Extract(readCorrelations("harman74"), 4, ExtractionMethod::MinimumResidual).loadings;
    RotationSettings settings;
    settings.method = RotationMethod::Varimax;
    const MatrixXd varimax = Rotate(a, settings).pattern;
    settings.method = RotationMethod::Promax;
    settings.promaxPower = power;
    settings.promaxTarget = normalized ? PromaxTarget::Normalized : PromaxTarget::Raw;
    const Rotation promax = Rotate(a, settings);

    const VectorXd lengths = normalized ? VectorXd(varimax.rowwise().norm()) : VectorXd::Ones(varimax.rows());
    const MatrixXd b = lengths.cwiseInverse().asDiagonal() * varimax;
    MatrixXd target(b.rows(), b.cols());
    for (Eigen::Index i = 0; i < b.rows(); ++i)
        for (Eigen::Index j = 0; j < b.cols(); ++j)
            target(i, j) = (b(i, j) < 0 ? -1 : 1) * std::pow(std::abs(b(i, j)), power);
    MatrixXd u = (b.transpose() * b).inverse() * b.transpose() * target;
    u = u * (u.transpose() * u).inverse().diagonal().cwiseSqrt().asDiagonal();
    const MatrixXd pattern = lengths.asDiagonal() * b * u;
    const MatrixXd phi = (u.transpose() * u).inverse();
    const double difference = largestDifference(promax.pattern, promax.phi, pattern, phi);
    QVERIFY2(difference < 1e-10, qPrintable(QString("differs by %1").arg(difference)));
}

void TestAnalysis::refusesWhatNoDataCanGive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // what the message says; empty where the matrix is read
    QTest::addColumn<QString>("selected"); // the stretch of the text at fault

    const QString good = "1.00 .50 .40 .30\n.50 1.00 .45 .35\n.40 .45 1.00 .25\n.30 .35 .25 1.00\n";
    QTest::newRow("a good matrix") << good << QString() << QString();
    QTest::newRow("asymmetric within printing") << QString(good).replace("\n.50 1.00", "\n.51 1.00") << QString()
                                                << QString();
    QTest::newRow("a diagonal of .99") << QString(good).replace("\n.30 .35 .25 1.00", "\n.30 .35 .25 .99")
                                       << "row 4, column 4 (V4) is 0.99: a variable correlates 1 with itself."
                                       << ".99";
    QTest::newRow("asymmetric beyond printing")
        << QString(good).replace("\n.50 1.00", "\n.52 1.00")
        << "is not symmetric: its row 2, column 1 (V2 and V1) is 0.52, its row 1, column 2 (V1 and V2) 0.5" << ".52";
    QTest::newRow("a correlation above 1") << QString(good).replace(".45 1.00 .25", "1.2 1.00 .25")
                                           << "row 3, column 2 (V3 and V2) is 1.2: a correlation lies between -1 and 1."
                                           << "1.2";
    // A cell printed without decimals is exact unless cells with decimals stand beside it: then it is
    // rounded as they are, never by half a unit.
    const QString lower = "1.000\t0\t0\t0\n.500\t1.000\t0\t0\n.400\t.450\t1.000\t0\n.300\t.350\t.250\t1.000\n";
    QTest::newRow("zeros above a lower triangle")
        << lower
        << "is not symmetric: its row 2, column 1 (V2 and V1) is 0.5, its row 1, column 2 (V1 and V2) 0 (as printed, "
           "they may differ by 0.001). Every cell above the diagonal holds 0: for the lower triangle alone, leave "
           "those cells empty."
        << ".500";
    QTest::newRow("a whole number among decimals, within their rounding")
        << QString(good).replace("\n.30 .35 .25", "\n0 .35 .25").replace("1.00 .50 .40 .30", "1.00 .50 .40 .004")
        << QString() << QString();
    QTest::newRow("asymmetric whole numbers")
        << "1 0 1 0\n1 1 0 0\n1 0 1 0\n0 0 0 1\n"
        << "is not symmetric: its row 2, column 1 (V2 and V1) is 1, its row 1, column 2 (V1 and V2) 0 (both printed "
           "exactly)."
        << "1";
    QTest::newRow("symmetric whole numbers") << "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n" << QString() << QString();
    QTest::newRow("an exponent without decimals")
        << QString(good).replace("1.00 .50", "1.00 0e3").replace("\n.50 1.00", "\n.900 1.00")
        << "its row 2, column 1 (V2 and V1) is 0.9, its row 1, column 2 (V1 and V2) 0 (as printed, they may differ by "
           "0.0055)."
        << ".900";
    QTest::newRow("a diagonal of 0e1") << QString(good).replace("\n.30 .35 .25 1.00", "\n.30 .35 .25 0e1")
                                       << "row 4, column 4 (V4) is 0: a variable correlates 1 with itself." << "0e1";
    // Rounding to one decimal moves no eigenvalue by more than the root of 12 times .05 squared, .173.
    QTest::newRow("not positive definite within rounding")
        << "1 .8 .6 0\n.8 1 .9 .4\n.6 .9 1 .8\n0 .4 .8 1\n"
        << "can lose its positive definiteness in the rounding: print it with more decimals, or look for a typing error."
        << QString();
    QTest::newRow("not positive definite beyond rounding")
        << "1 .9 .9 -.9\n.9 1 .9 -.9\n.9 .9 1 .9\n-.9 -.9 .9 1\n"
        << ", further below 0 than the rounding of its cells can take it (0.173205080756888 at most): look for a "
           "typing error."
        << QString();
    QTest::newRow("a variable twice")
        << "1 .5 .4 .5\n.5 1 .45 1.0\n.4 .45 1 .45\n.5 1.0 .45 1\n"
        << "is not positive definite: V4 and V2 correlate 1 (its row 4, column 2 (V4 and V2)), so that one is the "
           "other: leave one of them out."
        << "1.0";
}

void TestAnalysis::refusesWhatNoDataCanGive()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    const std::string bytes = text.toStdString();
    const auto read = ReadCorrelationMatrix(bytes, std::nullopt, "R");
    const auto *mistake = std::get_if<Mistake>(&read);
    QCOMPARE(mistake != nullptr, !message.isEmpty());
    if (!mistake)
        return;
    QCOMPARE(mistake->kind, Mistake::Kind::NotCorrelations);
    QVERIFY2(QString::fromStdString(mistake->message).contains(message), mistake->message.c_str());
    QCOMPARE(mistake->span.has_value(), !selected.isEmpty());
    if (mistake->span)
        QCOMPARE(QString::fromStdString(bytes.substr(mistake->span->offset, mistake->span->length)), selected);
}

void TestAnalysis::namesWhereTheTextDepartsFromAMatrix_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("selected");

    // Twelve variables, tab-separated, as a spreadsheet copies the lower triangle.
    const auto triangle = [](int emptyLine, const QByteArray &between) {
        QByteArray text;
        for (int i = 0; i < 12; ++i) {
            for (int j = 0; j <= i; ++j) {
                if (j > 0)
                    text += '\t';
                if (i == emptyLine && j == 1)
                    text += between;
                else
                    text += i == j ? "1.000" : QByteArray::number(0.3 + 0.01 * ((i * 7 + j * 3) % 20), 'f', 3);
            }
            text += '\n';
        }
        return text;
    };
    const auto lineOf = [](const QByteArray &text, int line) { return text.split('\n').at(line); };
    const QByteArray emptyCell = triangle(5, {});
    QTest::newRow("an empty cell in line 6 of a lower triangle")
        << emptyCell
        << "Line 6, column 2 is empty: a correlation matrix needs every correlation below its diagonal (the cells above "
           "it may all be left empty)."
        << lineOf(emptyCell, 5);
    const QByteArray tabs = triangle(11, QByteArray(1000, '\t') + "0.333");
    QTest::newRow("a thousand tabs between two cells")
        << tabs << "Line 12 holds more than 280 cells and entries, far more than a row of this table" << lineOf(tabs, 11);
    QByteArray whole = fixtureFile("correlations/thurstone.txt");
    whole.replace("0.674", "O.674");
    QTest::newRow("a mistyped entry of a whole matrix") << whole << "Entry 5 of line 5 (\"O.674\")" << QByteArray("O.674");
}

void TestAnalysis::namesWhereTheTextDepartsFromAMatrix()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QFETCH(QByteArray, selected);
    try {
        (void)ReadCorrelationMatrix(text.toStdString(), std::nullopt, "R");
        QFAIL("read");
    } catch (const MatrixException &failure) {
        QVERIFY2(QString::fromStdString(failure.message()).startsWith(message), failure.what());
        QVERIFY(failure.span());
        QCOMPARE(text.mid(qsizetype(failure.span()->offset), qsizetype(failure.span()->length)), selected);
    }
}

void TestAnalysis::readsTheMatrixAsPrinted()
{
    // The lower triangle as a paper prints it is the whole matrix; the size is the matrix's own.
    const CorrelationMatrix whole = readCorrelations("thurstone");
    const CorrelationMatrix lower = readCorrelations("thurstone_lower");
    QCOMPARE(whole.variables(), 9);
    QCOMPARE((whole.values - lower.values).cwiseAbs().maxCoeff(), 0.0);
    QCOMPARE(whole.labels.front(), "Sentences");
    QCOMPARE(whole.rounding.front(), 0.0005);

    // Given, the number of variables must agree.
    const std::string text = fixtureFile("correlations/thurstone.txt").toStdString();
    QVERIFY(std::holds_alternative<CorrelationMatrix>(ReadCorrelationMatrix(text, 9)));
    try {
        (void)ReadCorrelationMatrix(text, 10, "R");
        QFAIL("read as 10 variables");
    } catch (const MatrixException &failure) {
        QCOMPARE(QString::fromStdString(failure.message()), "The correlation matrix has 9 variables, not 10.");
    }
}

void TestAnalysis::suggestsTheNumberOfFactors()
{
    const CorrelationMatrix thurstone = readCorrelations("thurstone");
    const QList<QByteArray> eigen = fixtureFile("correlations/thurstone.eigen").split('\n');
    const auto numbers = [](const QByteArray &line) {
        std::vector<double> values;
        for (const QByteArray &word : line.split(' '))
            values.push_back(word.toDouble());
        return values;
    };
    const std::vector<double> eigenvalues = numbers(eigen[0]);
    const std::vector<double> partials = numbers(eigen[1]);
    const FactorCountSuggestion suggestion = SuggestFactorCount(thurstone.values, 213, {100, 0.95, 7});
    for (std::size_t m = 0; m < eigenvalues.size(); ++m)
        QVERIFY(std::abs(suggestion.eigenvalues(Eigen::Index(m)) - eigenvalues[m]) < 1e-12);
    for (Eigen::Index m = 0; m < suggestion.averagePartial.size(); ++m)
        QVERIFY(std::abs(suggestion.averagePartial(m) - partials[std::size_t(m)]) < 1e-12);
    QCOMPARE(double(suggestion.mapSuggested), eigen[2].toDouble());
    QCOMPARE(suggestion.aboveOne, 3);
    // Parallel analysis: the same seed gives the same quantiles; uncorrelated data's eigenvalues
    // lie around 1, the first above it and the last below.
    QVERIFY(suggestion.parallel);
    const FactorCountSuggestion again = SuggestFactorCount(thurstone.values, 213, {100, 0.95, 7});
    QCOMPARE(again.parallel->random, suggestion.parallel->random);
    QVERIFY(suggestion.parallel->random(0) > 1.2 && suggestion.parallel->random(8) < 0.9);
    QCOMPARE(suggestion.parallel->suggested, 1);
    QVERIFY(!SuggestFactorCount(thurstone.values, std::nullopt).parallel);
    // A billion observations cost what a few do: uncorrelated data's eigenvalues are then all 1,
    // within their sampling error of about the root of v / N.
    const auto many = SuggestFactorCount(thurstone.values, 1'000'000'000, {100, 0.95, 7});
    QVERIFY(many.parallel);
    QVERIFY((many.parallel->random.array() - 1).abs().maxCoeff() < 1e-3);
}

void TestAnalysis::quantileIsRsDefault_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("expected"); // R 4.2: quantile(values, p), type 7 by default
    const QList<double> eight{3, 1, 4, 1, 5, 9, 2, 6};
    QTest::newRow("eight, 0") << eight << 0.0 << 1.0;
    QTest::newRow("eight, 0.1") << eight << 0.1 << 1.0;
    QTest::newRow("eight, 0.25") << eight << 0.25 << 1.75;
    QTest::newRow("eight, 0.5") << eight << 0.5 << 3.5;
    QTest::newRow("eight, 0.95") << eight << 0.95 << 7.9499999999999984;
    QTest::newRow("eight, 0.975") << eight << 0.975 << 8.4750000000000014;
    QTest::newRow("eight, 1") << eight << 1.0 << 9.0;
    QTest::newRow("one value, 0.5") << QList<double>{7} << 0.5 << 7.0;
    QTest::newRow("one value, 1") << QList<double>{7} << 1.0 << 7.0;
    QTest::newRow("two, 0.95") << QList<double>{10, 0} << 0.95 << 9.5;
    QList<double> squares, hundredAndOne;
    for (int i = 100; i >= 1; --i)
        squares << double(i) * i;
    for (int i = 1; i <= 101; ++i)
        hundredAndOne << i;
    QTest::newRow("squares of 1 to 100, 0.95") << squares << 0.95 << 9034.549999999999272;
    QTest::newRow("squares of 1 to 100, 0.05") << squares << 0.05 << 35.449999999999996;
    QTest::newRow("1 to 101, 0.95: an order statistic") << hundredAndOne << 0.95 << 96.0;
    QTest::newRow("three, 0.975") << QList<double>{-2.5, 0.5, 1.25} << 0.975 << 1.2125000000000001;
    QTest::newRow("three, 0.025") << QList<double>{-2.5, 0.5, 1.25} << 0.025 << -2.3500000000000001;
}

void TestAnalysis::quantileIsRsDefault()
{
    QFETCH(QList<double>, values);
    QFETCH(double, p);
    QFETCH(double, expected);
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const double quantile = sortedQuantile(sorted, p);
    QVERIFY2(std::abs(quantile - expected) <= 1e-12 * std::max(1.0, std::abs(expected)),
             qPrintable(QString::number(quantile, 'g', 17)));
}

// Two uncorrelated variables observed N = 5 times: the largest eigenvalue of their correlation
// matrix is 1 + |r|, and r sqrt(N - 2) / sqrt(1 - r^2) has Student's t with N - 2 degrees of
// freedom, so that r has the density (1 - r^2)^((N - 4) / 2) / B(1/2, (N - 2) / 2): for N = 5,
// P(|r| <= c) = 2/pi (c sqrt(1 - c^2) + asin c). Data left uncentred (their cross products Wishart
// with N degrees of freedom, not N - 1) behave as N + 1 observations (P(|r| <= c) =
// 3/2 (c - c^3 / 3)), whose quantile lies 0.067 lower. This holds for any exact simulation,
// whatever its random numbers; 40000 of them put the simulated 95% point within 0.0018 of the
// exact one (one standard error).
void TestAnalysis::parallelAnalysisSimulatesCentredData()
{
    const auto solve = [](const std::function<double(double)> &probability, double p) {
        double low = 0, high = 1;
        for (int i = 0; i < 100; ++i)
            (probability((low + high) / 2) < p ? low : high) = (low + high) / 2;
        return (low + high) / 2;
    };
    const double pi = std::acos(-1.0);
    const double five = solve([&](double c) { return 2 / pi * (c * std::sqrt(1 - c * c) + std::asin(c)); }, 0.95);
    const double six = solve([](double c) { return 1.5 * (c - c * c * c / 3); }, 0.95);
    QVERIFY(std::abs(five - 0.87834) < 1e-5); // R: qt(0.975, 3) / sqrt(3 + qt(0.975, 3)^2)
    QVERIFY(five - six > 0.06);
    const FactorCountSuggestion suggestion =
        SuggestFactorCount(MatrixXd::Identity(2, 2), 5, {40000, 0.95, 20261214});
    QVERIFY(suggestion.parallel);
    const double largest = suggestion.parallel->random(0);
    QVERIFY2(std::abs(largest - (1 + five)) < 0.01,
             qPrintable(QString("%1, exactly %2 (uncentred %3)").arg(largest).arg(1 + five).arg(1 + six)));
}

QTEST_APPLESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
