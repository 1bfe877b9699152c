// The window that estimates the second-order loadings from the factor correlations: reached from
// the loadings' context menu, it estimates, says what is wrong with Phi where the text is at
// fault, and hands its loadings to the calculator, whose hierarchical solution then says so.

#include "fixtures/worked_example.h"
#include "gui/gui_test.h"
#include "windows/control_wnd.h"
#include "windows/factor_correlations_wnd.h"
#include "windows/hierarchical_solution_wnd.h"
#include "windows/window_instances.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The correlations that the worked example's loadings .85, .79, 1, .85, .55 imply.
constexpr const char *kExamplePhi = "1\n.6715 1\n.85 .79 1\n.7225 .6715 .85 1\n.4675 .4345 .55 .4675 1\n";

} // namespace

class TestFactorCorrelationsWnd : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void estimatesAndHandsTheLoadingsOn();
    void showsWhereThePastedTextIsWrong();

private:
    FactorCorrelationsWnd *open();

    ControlWnd *m_calculator = nullptr;
};

void TestFactorCorrelationsWnd::init()
{
    m_calculator = startWorking();
    m_calculator->Nvariables()->setText("15");
    m_calculator->Nfactors()->setText("5");
}

void TestFactorCorrelationsWnd::cleanup()
{
    destroyAllWindows();
}

FactorCorrelationsWnd *TestFactorCorrelationsWnd::open()
{
    QMenu *menu = m_calculator->createLoadingsContextMenu();
    QAction *entry = menu->findChild<QAction *>("FactorCorrelationsAction");
    if (!entry || menu->actions().first() != entry || entry->text() != QString::fromUtf8("Loadings from Factor Correlations\u2026"))
        return nullptr;
    entry->trigger();
    delete menu;
    return instances::FactorCorrelationsWnd();
}

void TestFactorCorrelationsWnd::estimatesAndHandsTheLoadingsOn()
{
    FactorCorrelationsWnd *window = open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), "Loadings from Factor Correlations");
    auto *use = window->findChild<QPushButton *>("UseLoadingsBtn");
    QVERIFY(!use->isEnabled());
    window->findChild<QPlainTextEdit *>("PhiFld")->setPlainText(kExamplePhi);
    window->findChild<QPushButton *>("EstimateBtn")->click();
    const QString shown = window->findChild<QPlainTextEdit *>("EstimateFld")->toPlainText();
    QVERIFY2(shown.contains("F1  0.85\n") && shown.contains("F3  1\n") && shown.contains("minres"), qPrintable(shown));
    QVERIFY(use->isEnabled());

    const QPointer<QWidget> gone = window;
    use->click();
    QTRY_VERIFY(!gone || !gone->isVisible());
    const QStringList loadings = m_calculator->FmatrixFld()->toPlainText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(loadings.size(), 5);
    QVERIFY(std::abs(loadings[0].toDouble() - 0.85) < 1e-9);

    m_calculator->PmatrixFld()->setPlainText(QString::fromUtf8(kExamplePattern));
    m_calculator->CalculateBtn()->click();
    QCOMPARE(m_calculator->SmatrixFld()->toPlainText(), QString(kExampleResult).replace("\r\n", "\n"));
    QMenu *resultMenu = m_calculator->createResultContextMenu();
    resultMenu->findChild<QAction *>("HierarchicalSolutionAction")->trigger();
    delete resultMenu;
    HierarchicalSolutionWnd *solution = instances::openHierarchicalSolutionWnd();
    QVERIFY(solution);
    QVERIFY2(solution->findChild<QLabel *>("Notes")->text().startsWith(
                 "The second-order loadings were estimated from the factor correlations (minres)"),
             qPrintable(solution->findChild<QLabel *>("Notes")->text()));

    // Loadings typed over the estimate are the user's own: the notes no longer say so.
    m_calculator->FmatrixFld()->setPlainText(QString::fromUtf8(kExampleLoadings));
    m_calculator->CalculateBtn()->click();
    QVERIFY(!solution->findChild<QLabel *>("Notes")->text().contains("estimated"));
}

void TestFactorCorrelationsWnd::showsWhereThePastedTextIsWrong()
{
    FactorCorrelationsWnd *window = open();
    QVERIFY(window);
    auto *phi = window->findChild<QPlainTextEdit *>("PhiFld");
    phi->setPlainText("1\n.6715 1\n.85 .79 1\n.7225 .6715 .85 1\n.4675 .4345 .55 1.4675 1\n");
    MessageBoxAnswerer answerer;
    window->findChild<QPushButton *>("EstimateBtn")->click();
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().startsWith("Factor Correlations: The factor correlations' row 5, column 4 is 1.4675"),
             qPrintable(answerer.texts.first()));
    QCOMPARE(phi->textCursor().selectedText(), "1.4675");
    QVERIFY(!window->findChild<QPushButton *>("UseLoadingsBtn")->isEnabled());

    m_calculator->Nfactors()->setText("");
    window->findChild<QPushButton *>("EstimateBtn")->click();
    QTRY_COMPARE(answerer.texts.size(), 2);
    QCOMPARE(answerer.texts.last(), "Enter the number of first-order factors (2-10) in the calculator first.");
}

VARNEX_GUI_TEST_MAIN(TestFactorCorrelationsWnd)
#include "tst_factor_correlations_wnd.moc"
