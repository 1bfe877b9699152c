// The damped Newton step that the extraction and the rotation share: the plain step where the
// Hessian is positive definite, the least damping of its sequence where it is not, and no step,
// after a bounded number of tries, where no damping helps; and the minimisations that end there
// rather than loop. A step that looped would stall its function until Qt Test's watchdog fails it.

#include "calc/analysis/extraction.h"
#include "calc/analysis/newton_step.h"
#include "calc/analysis/rotation.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestNewtonStep : public QObject {
    Q_OBJECT

private slots:
    void takesTheLeastDampingThatHelps_data();
    void takesTheLeastDampingThatHelps();
    void extractionEndsWhereTheHessianHoldsNaN_data();
    void extractionEndsWhereTheHessianHoldsNaN();
    void rotationSaysWhereNoStepWasFound();
    void rotationOfLoadingsHoldingNaNEnds();
};

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

VectorXd vectorOf(const QList<double> &values)
{
    VectorXd v(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        v(i) = values[i];
    return v;
}

// Row by row, as square as the gradient is long.
MatrixXd matrixOf(const QList<double> &values, Eigen::Index n)
{
    MatrixXd m(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            m(i, j) = values[i * n + j];
    return m;
}

// Told by the eigenvalues, not by the Cholesky factorisation that the step itself tries.
bool positiveDefinite(const MatrixXd &symmetric)
{
    return Eigen::SelfAdjointEigenSolver<MatrixXd>(symmetric).eigenvalues().minCoeff() > 0;
}

} // namespace

void TestNewtonStep::takesTheLeastDampingThatHelps_data()
{
    QTest::addColumn<QList<double>>("hessian");
    QTest::addColumn<QList<double>>("gradient");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("tries");
    QTest::addColumn<double>("damping");

    QTest::newRow("positive definite: the plain Newton step") << QList<double>{4, 1, 1, 3} << QList<double>{1, 2}
                                                              << true << 1 << 0.0;
    QTest::newRow("not symmetric: symmetrised, positive definite")
        << QList<double>{2, 3, -1, 2} << QList<double>{1, -1} << true << 1 << 0.0;
    // The damping starts at 1e-8 times the largest diagonal entry (or 1) and grows tenfold.
    QTest::newRow("singular: the first damping") << QList<double>{1, 0, 0, 0} << QList<double>{1, 1} << true << 2
                                                 << 1e-8;
    QTest::newRow("indefinite, diagonal: damped beyond its eigenvalue -2")
        << QList<double>{4, 0, 0, -2} << QList<double>{1, 1} << true << 10 << 4.0;
    QTest::newRow("indefinite, eigenvalues 4 and -2") << QList<double>{1, 3, 3, 1} << QList<double>{1, 0} << true << 11
                                                      << 10.0;
    // Finite, and before the rows with NaN: without a bound on the tries this one would end with a
    // step, and they would never end.
    QTest::newRow("needs more damping than the tries reach: no step")
        << QList<double>{1, 1e40, 1e40, 1} << QList<double>{1, 1} << false << kNewtonStepTries << 0.0;
    QTest::newRow("holds NaN: no step") << QList<double>{1, kNaN, kNaN, 1} << QList<double>{1, 1} << false
                                        << kNewtonStepTries << 0.0;
    QTest::newRow("holds NaN on its diagonal: no step") << QList<double>{kNaN, 0, 0, 1} << QList<double>{1, 1} << false
                                                        << kNewtonStepTries << 0.0;
    QTest::newRow("holds infinity: no step") << QList<double>{kInfinity, 0, 0, 1} << QList<double>{1, 1} << false
                                             << kNewtonStepTries << 0.0;
    QTest::newRow("a gradient holding NaN: no step") << QList<double>{1, 0, 0, 1} << QList<double>{kNaN, 1} << false
                                                     << 1 << 0.0;
}

void TestNewtonStep::takesTheLeastDampingThatHelps()
{
    QFETCH(QList<double>, hessian);
    QFETCH(QList<double>, gradient);
    QFETCH(bool, found);
    QFETCH(int, tries);
    QFETCH(double, damping);
    const VectorXd g = vectorOf(gradient);
    const MatrixXd h = matrixOf(hessian, g.size());

    const NewtonStep result = dampedNewtonStep(g, h);
    QCOMPARE(result.found, found);
    QCOMPARE(result.tries, tries);
    if (!found)
        return;
    if (damping == 0)
        QCOMPARE(result.damping, 0.0);
    else
        QVERIFY2(std::abs(result.damping - damping) <= 1e-12 * damping, qPrintable(QString::number(result.damping)));
    // The step solves (S + dI) x = -g for S, the Hessian symmetrised, and descends.
    const MatrixXd symmetric = (h + h.transpose()) / 2;
    const MatrixXd damped = symmetric + result.damping * MatrixXd::Identity(g.size(), g.size());
    QVERIFY(positiveDefinite(damped));
    QVERIFY((damped * result.step + g).norm() <= 1e-12 * g.norm());
    QVERIFY(g.dot(result.step) < 0);
    // The damping before it in the sequence did not make S positive definite.
    if (result.damping > 0) {
        const double before = result.tries == 2 ? 0.0 : result.damping / 10;
        QVERIFY(!positiveDefinite(symmetric + before * MatrixXd::Identity(g.size(), g.size())));
    }
}

void TestNewtonStep::extractionEndsWhereTheHessianHoldsNaN_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("least squares") << int(ExtractionMethod::MinimumResidual);
    QTest::newRow("maximum likelihood") << int(ExtractionMethod::MaximumLikelihood);
}

// Uncorrelated variables: from factanal's start, equal uniquenesses, R - Psi has one eigenvalue
// many times over, and the Hessian's terms divide by the difference of two of them. That start
// ends there; the others reach a fit without residuals (any loadings that explain no
// correlation).
void TestNewtonStep::extractionEndsWhereTheHessianHoldsNaN()
{
    QFETCH(int, method);
    CorrelationMatrix uncorrelated;
    uncorrelated.values = MatrixXd::Identity(6, 6);
    const Extraction extraction = Extract(uncorrelated, 2, ExtractionMethod(method));
    QVERIFY(extraction.converged);
    QCOMPARE(extraction.starts, 10);
    QVERIFY(std::abs(extraction.criterion) < 1e-12);
    MatrixXd explained = extraction.loadings * extraction.loadings.transpose();
    explained.diagonal().setZero();
    QVERIFY(explained.cwiseAbs().maxCoeff() < 1e-12);

    CorrelationMatrix unreadable = uncorrelated;
    unreadable.values(1, 0) = unreadable.values(0, 1) = kNaN;
    const Extraction failed = Extract(unreadable, 2, ExtractionMethod(method));
    QVERIFY(!failed.converged);
    QVERIFY(QString::fromStdString(failed.notes.front()).contains("did not converge"));
}

// Geomin without its epsilon has no smooth minimum where a loading reaches 0: there the Hessian
// from differences of the gradient is not finite, and a start ends.
void TestNewtonStep::rotationSaysWhereNoStepWasFound()
{
    MatrixXd loadings(8, 3);
    loadings << 0, .5, .3, .7, .1, .2, .6, .2, .1, .1, .8, .2, .2, .7, .1, .1, .1, .9, .3, .2, .6, .4, .4, .4;
    RotationSettings settings;
    settings.method = RotationMethod::Geomin;
    settings.epsilon = 0;
    settings.kaiser = false;
    settings.starts = 3;
    const Rotation rotation = Rotate(loadings, settings);
    QCOMPARE(rotation.starts, 4);
    QCOMPARE(rotation.converged, 0);
    QCOMPARE(rotation.withoutStep, 1);
    QCOMPARE(QString::fromStdString(rotation.notes.front()),
             "geomin (epsilon 0, no Kaiser normalisation): 4 starts (the identity and 3 random, seed 1), 0 converged "
             "(projected gradient below 1e-12), 1 stopped where Newton's method could not make its Hessian positive "
             "definite, none: the rotation found no minimum.");
}

void TestNewtonStep::rotationOfLoadingsHoldingNaNEnds()
{
    MatrixXd loadings = MatrixXd::Constant(6, 2, 0.5);
    loadings(0, 0) = kNaN;
    RotationSettings settings;
    settings.starts = 3;
    const Rotation rotation = Rotate(loadings, settings);
    QCOMPARE(rotation.converged, 0);
    QVERIFY(rotation.minima.empty());
    QVERIFY(QString::fromStdString(rotation.notes.front()).endsWith("none: the rotation found no minimum."));
}

QTEST_APPLESS_MAIN(TestNewtonStep)
#include "tst_newton_step.moc"
