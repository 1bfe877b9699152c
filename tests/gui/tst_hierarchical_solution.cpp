#include "fixtures/schmid_leiman_example.h"
#include "fixtures/worked_example.h"
#include "gui/gui_test.h"
#include "windows/control_wnd.h"
#include "windows/hierarchical_solution_wnd.h"
#include "windows/picture_view.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <sys/stat.h>

class TestHierarchicalSolution : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entryOpensOneWindowThatFollowsTheCalculator();
    void copyTableGivesEveryDigit();
    void entryIsDisabledWithoutASolution();
    void savesWholeOrReports_data();
    void savesWholeOrReports();
    void failedSaveShowsTheNameAndTheReason_data();
    void failedSaveShowsTheNameAndTheReason();
    void savingNeverWaitsForAPipesReader();
    void showsNoSolutionOnceTheCalculatorHasNone_data();
    void showsNoSolutionOnceTheCalculatorHasNone();
    void notesAreTextOnePerLine();
    void showsWhatAPersonReads();
    void picturesFitZoomAndSave();
    void pathDiagramLeavesOutSmallCoefficients_data();
    void pathDiagramLeavesOutSmallCoefficients();
    void cutLabelsShowTheirWholeNameAsATooltip();
    void saveDialogAsksAboutTheFileItWrites();
    void escapeAndCtrlWClose_data();
    void escapeAndCtrlWClose();
    void ctrlQQuits();

private:
    // Calculates with the worked example's pattern and these loadings.
    void calculate(const QString &loadings = QString::fromUtf8(kExampleLoadings));
    QAction *solutionEntry();
    HierarchicalSolutionWnd *openSolution();
    static PictureView *picture(HierarchicalSolutionWnd *window, const QString &name);

    ControlWnd *m_calculator = nullptr;
    QPointer<QMenu> m_menu; // a child of the result area, so gone with the calculator
};

void TestHierarchicalSolution::init()
{
    m_calculator = startWorking();
}

void TestHierarchicalSolution::cleanup()
{
    delete m_menu.data();
    destroyAllWindows();
}

void TestHierarchicalSolution::calculate(const QString &loadings)
{
    m_calculator->Nvariables()->setText("15");
    m_calculator->Nfactors()->setText("5");
    m_calculator->PmatrixFld()->setPlainText(QString::fromUtf8(kExamplePattern));
    m_calculator->FmatrixFld()->setPlainText(loadings);
    m_calculator->CalculateBtn()->click();
}

QAction *TestHierarchicalSolution::solutionEntry()
{
    delete m_menu.data();
    m_menu = m_calculator->createResultContextMenu();
    return m_menu->findChild<QAction *>("HierarchicalSolutionAction");
}

HierarchicalSolutionWnd *TestHierarchicalSolution::openSolution()
{
    QAction *entry = solutionEntry();
    if (!entry)
        return nullptr;
    entry->trigger();
    return instances::openHierarchicalSolutionWnd();
}

void TestHierarchicalSolution::entryOpensOneWindowThatFollowsTheCalculator()
{
    calculate();
    QAction *entry = solutionEntry();
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString::fromUtf8("Hierarchical Solution\u2026"));
    QVERIFY(entry->isEnabled());
    QCOMPARE(m_menu->actions().first(), entry); // above the standard editing entries, which stay
    QVERIFY(m_menu->actions().size() > 5);

    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), "Hierarchical Solution");
    auto *variables = window->findChild<QTableView *>();
    QVERIFY(variables);
    const QAbstractItemModel *model = variables->model();
    QCOMPARE(model->rowCount(), 15);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), "g");
    QCOMPARE(model->index(0, 1).data().toString(), "0.706"); // three decimals shown
    QCOMPARE(model->index(0, 1).data(Qt::EditRole).toString(), "0.7055");
    QCOMPARE(openSolution(), window); // one instance

    // Each successful Calculate updates it: g of V1 with a first loading of .8 is .83 * .8.
    calculate(".8\n.79\n1.00\n.85\n.55\n");
    QCOMPARE(model->index(0, 1).data(Qt::EditRole).toString(), "0.664");
    QCOMPARE(instances::openHierarchicalSolutionWnd(), window);
}

void TestHierarchicalSolution::copyTableGivesEveryDigit()
{
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QApplication::clipboard()->clear();
    window->findChild<QPushButton *>("CopyTableBtn")->click();
    compareTables(QApplication::clipboard()->text(), expectedSchmidLeimanTable('\t'), '\t');
}

void TestHierarchicalSolution::entryIsDisabledWithoutASolution()
{
    calculate(".85\n.79\n1.2\n.85\n.55\n");
    QVERIFY(m_calculator->SmatrixFld()->isVisible()); // the influences are shown all the same
    QAction *entry = solutionEntry();
    QVERIFY(entry);
    QVERIFY(!entry->isEnabled());
    QCOMPARE(entry->text(), "Hierarchical Solution (a second-order loading is above 1)");
}

void TestHierarchicalSolution::savesWholeOrReports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("saved");

    QTest::newRow("CSV") << "solution.csv" << false << true;
    QTest::newRow("report") << "solution.html" << true << true;
    QTest::newRow("missing folder") << "absent/solution.csv" << false << false;
}

void TestHierarchicalSolution::savesWholeOrReports()
{
    QFETCH(QString, file);
    QFETCH(bool, report);
    QFETCH(bool, saved);

    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath(file);
    MessageBoxAnswerer answerer;
    QCOMPARE(report ? window->saveReport(path) : window->saveCsv(path), saved);
    QCOMPARE(QFile::exists(path), saved);
    if (!saved) {
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith("Could not save"), qPrintable(answerer.texts.first()));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(written.readAll());
    if (report) {
        QVERIFY(text.startsWith("<!DOCTYPE html>"));
    } else {
        compareTables(text.replace("\r\n", "\n"), expectedSchmidLeimanTable(','), ',');
    }
}

void TestHierarchicalSolution::failedSaveShowsTheNameAndTheReason_data()
{
    QTest::addColumn<QString>("file");  // in a folder that does not exist
    QTest::addColumn<QString>("shown"); // the file's own name as the box shows it: always whole

    QString longPath;
    for (int i = 0; i < 12; ++i)
        longPath += QString("folder-%1-with-a-long-name/").arg(i);
    QTest::newRow("a long path") << longPath + "solution.csv" << "/solution.csv\"";
    QTest::newRow("a line end in the name") << longPath + "saved\nx.csv" << "/savedU+000Ax.csv\"";
}

// The reason stays in view: no word of the box's text is wider than the label that shows it (a
// long path once pushed the reason out of the box); a name's invisible characters are shown.
void TestHierarchicalSolution::failedSaveShowsTheNameAndTheReason()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);

    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QTemporaryDir folder;
    QString text;
    QStringList outOfView;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        const QFontMetrics metrics(label->font());
        for (const QString &word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > label->width())
                outOfView << word;
        box->accept();
    });
    poll.start(10);
    QVERIFY(!window->saveCsv(folder.filePath(file)));
    QVERIFY2(text.startsWith("Could not save \""), qPrintable(text));
    QVERIFY2(text.endsWith("\": No such file or directory"), qPrintable(text));
    QVERIFY2(text.contains(shown), qPrintable(text));
    QVERIFY2(!text.contains('\n'), qPrintable(text));
    QCOMPARE(outOfView, QStringList());
}

// A pipe that no program reads is refused at once: the window never waits for a reader.
void TestHierarchicalSolution::savingNeverWaitsForAPipesReader()
{
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pipe = folder.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MessageBoxAnswerer answerer;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!window->saveReport(pipe));
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(answerer.texts, QStringList{"Could not save \"" + pipe + "\": no program is reading from this pipe"});
}

void TestHierarchicalSolution::showsNoSolutionOnceTheCalculatorHasNone_data()
{
    QTest::addColumn<QString>("loadings"); // calculated with these loadings, or Clear for none
    QTest::addColumn<QString>("reason");

    QTest::newRow("a loading above 1") << ".85\n.79\n1.2\n.85\n.55\n"
                                       << "No hierarchical solution: a second-order loading is above 1.";
    QTest::newRow("a refused Calculate") << ".85\n.79\n"
                                         << "No hierarchical solution: the last Calculate was refused.";
    QTest::newRow("Clear") << QString() << "No hierarchical solution: the calculator was cleared.";
}

// Neither the tables nor Copy Table nor the saves keep a solution that is no longer the
// calculator's.
void TestHierarchicalSolution::showsNoSolutionOnceTheCalculatorHasNone()
{
    QFETCH(QString, loadings);
    QFETCH(QString, reason);

    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    MessageBoxAnswerer answerer;
    if (loadings.isNull())
        m_calculator->ClearBtn()->click();
    else
        calculate(loadings);
    QCOMPARE(instances::openHierarchicalSolutionWnd(), window);
    QCOMPARE(window->findChild<QTableView *>()->model()->rowCount(), 0);
    QCOMPARE(window->findChild<QLabel *>("Notes")->text(), reason);
    for (const char *button : {"CopyTableBtn", "SaveCsvBtn", "SaveReportBtn"})
        QVERIFY(!window->findChild<QPushButton *>(button)->isEnabled());
    QCOMPARE(window->tableText(), QString());

    calculate();
    QCOMPARE(window->findChild<QTableView *>()->model()->rowCount(), 15);
    QVERIFY(window->findChild<QPushButton *>("CopyTableBtn")->isEnabled());
}

// The notes quote the variables' labels, which may look like markup.
void TestHierarchicalSolution::notesAreTextOnePerLine()
{
    m_calculator->Nvariables()->setText("4");
    m_calculator->Nfactors()->setText("2");
    m_calculator->PmatrixFld()->setPlainText("<b>x</b> 0 0\nV2 .5 .5\nV3 .5 .5\nV4 .5 .5\n");
    m_calculator->FmatrixFld()->setPlainText(".5\n.5\n");
    m_calculator->CalculateBtn()->click();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    const auto *notes = window->findChild<QLabel *>("Notes");
    QCOMPARE(notes->textFormat(), Qt::PlainText);
    QVERIFY2(notes->text().contains("h2 of <b>x</b> is 0") && notes->text().count('\n') >= 1, qPrintable(notes->text()));
}

// Three decimals for the coefficients, counts as whole numbers, and no empty notes.
void TestHierarchicalSolution::showsWhatAPersonReads()
{
    calculate(".85\n.79\n.9\n.85\n.55\n"); // no loading of 1: a solution without notes
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QStringList coefficients;
    for (const QLabel *label : window->findChild<QWidget *>("Coefficients")->findChildren<QLabel *>())
        coefficients << label->text();
    QCOMPARE(coefficients.size(), 5);
    QVERIFY2(coefficients.first().startsWith("ECV  0.") && coefficients.first().size() == QString("ECV  0.123").size(),
             qPrintable(coefficients.first()));
    QVERIFY2(coefficients.last().startsWith("PUC  0.829"), qPrintable(coefficients.last()));
    QVERIFY(window->findChild<QLabel *>("Notes")->isHidden());
    const QAbstractItemModel *factors = window->findChildren<QTableView *>().at(1)->model();
    QCOMPARE(factors->headerData(1, Qt::Horizontal).toString(), "Items");
    QCOMPARE(factors->index(0, 1).data().toString(), "15");
    QCOMPARE(factors->index(0, 2).data().toString().size(), QString("0.123").size());
    QVERIFY(!factors->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
}

// The path diagram fits its pane until it is zoomed; it saves as SVG and as PNG.
void TestHierarchicalSolution::picturesFitZoomAndSave()
{
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    PictureView *diagram = nullptr;
    for (PictureView *view : window->findChildren<PictureView *>())
        if (view->accessibleName() == "Path diagram")
            diagram = view;
    QVERIFY(diagram && !diagram->picture().isEmpty());
    QVERIFY(!diagram->scale());
    QVERIFY(diagram->widgetResizable()); // the picture follows the pane
    window->findChild<QPushButton *>("ActualSizeBtn")->click();
    QCOMPARE(diagram->scale(), std::optional(1.0));
    window->findChild<QPushButton *>("ZoomInBtn")->click();
    QCOMPARE(diagram->scale(), std::optional(1.25));
    window->findChild<QPushButton *>("FitPictureBtn")->click();
    QVERIFY(!diagram->scale());

    QTemporaryDir folder;
    QVERIFY(window->savePicture(folder.filePath("diagram.svg")));
    QVERIFY(window->savePicture(folder.filePath("diagram.png")));
    QFile svg(folder.filePath("diagram.svg"));
    QFile png(folder.filePath("diagram.png"));
    QVERIFY(svg.open(QIODevice::ReadOnly) && png.open(QIODevice::ReadOnly));
    QCOMPARE(svg.readAll(), diagram->picture());
    QVERIFY(png.readAll().startsWith("\x89PNG"));
}

PictureView *TestHierarchicalSolution::picture(HierarchicalSolutionWnd *window, const QString &name)
{
    for (PictureView *view : window->findChildren<PictureView *>())
        if (view->accessibleName() == name)
            return view;
    return nullptr;
}

// The worked example's pattern has 18 coefficients other than 0, the smallest .30, .31 and .31;
// five more arrows go from g to the first-order factors.
void TestHierarchicalSolution::pathDiagramLeavesOutSmallCoefficients_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("arrows");
    QTest::addColumn<QString>("caption");

    QTest::newRow("0") << 0.0 << 23 << "Every coefficient other than 0 is drawn.";
    QTest::newRow(".20, the default") << 0.2 << 23
                                      << "Coefficients below 0.2 in absolute value are not drawn; the tables give "
                                         "every value.";
    QTest::newRow(".35") << 0.35 << 20
                         << "Coefficients below 0.35 in absolute value are not drawn; the tables give every value.";
    QTest::newRow(".50") << 0.5 << 17
                         << "Coefficients below 0.5 in absolute value are not drawn; the tables give every value.";
    QTest::newRow("1") << 1.0 << 5
                       << "Coefficients below 1 in absolute value are not drawn; the tables give every value.";
}

void TestHierarchicalSolution::pathDiagramLeavesOutSmallCoefficients()
{
    QFETCH(double, threshold);
    QFETCH(int, arrows);
    QFETCH(QString, caption);
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    auto *box = window->findChild<QDoubleSpinBox *>("ThresholdBox");
    QCOMPARE(box->value(), 0.2);
    box->setValue(threshold);
    const QByteArray svg = picture(window, "Path diagram")->picture();
    QCOMPARE(int(svg.count("class=\"arrowhead\"")), arrows);
    QVERIFY(svg.contains(caption.toUtf8()));
    QCOMPARE(window->findChild<QLabel *>("DiagramCaption")->text(), caption);
    // The tables keep every value.
    QCOMPARE(window->findChild<QTableView *>()->model()->index(7, 3).data(Qt::EditRole).toString(), "0.183932052671632");
}

// A label cut to fit its box in the path diagram shows its whole name as the tooltip.
void TestHierarchicalSolution::cutLabelsShowTheirWholeNameAsATooltip()
{
    const QString name = "Sentence completion, the long form given in 1941";
    m_calculator->Nvariables()->setText("4");
    m_calculator->Nfactors()->setText("2");
    m_calculator->PmatrixFld()->setPlainText("\"" + name + "\",.6,0\nV2,.5,.1\nV3,0,.7\nV4,.1,.6\n");
    m_calculator->FmatrixFld()->setPlainText(".7\n.6\n");
    m_calculator->CalculateBtn()->click();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QVERIFY(activate(window));
    PictureView *diagram = picture(window, "Path diagram");
    QCOMPARE(diagram->titledAreas().size(), 1);
    const PictureView::TitledArea cut = diagram->titledAreas().front();
    QCOMPARE(cut.title, name);
    const QPoint at = diagram->shownAt(cut.area.center()).toPoint();
    QHelpEvent help(QEvent::ToolTip, at, diagram->widget()->mapToGlobal(at));
    QApplication::sendEvent(diagram->widget(), &help);
    QTRY_COMPARE(QToolTip::text(), name);
    const QPoint outside = diagram->shownAt(cut.area.bottomLeft() + QPointF(-40, 0)).toPoint();
    QHelpEvent elsewhere(QEvent::ToolTip, outside, diagram->widget()->mapToGlobal(outside));
    QApplication::sendEvent(diagram->widget(), &elsewhere);
    QTRY_COMPARE(QToolTip::text(), QString());
}

// "results" is saved as "results.csv", and the dialog asks before it replaces that file.
void TestHierarchicalSolution::saveDialogAsksAboutTheFileItWrites()
{
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QTemporaryDir folder;
    const QString path = folder.filePath("results.csv");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    QString asked;
    bool named = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !named) {
            named = true;
            QCOMPARE(dialog->defaultSuffix(), "csv");
            // As a person does: the folder, then "results" typed as the file's name.
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText("results");
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            asked = question->text();
            question->button(QMessageBox::Yes)->click();
        }
    });
    answer.start(20);
    window->findChild<QPushButton *>("SaveCsvBtn")->click();
    answer.stop();
    QVERIFY2(asked.contains("results.csv"), qPrintable(asked));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("Variable,g,"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"});
}

void TestHierarchicalSolution::escapeAndCtrlWClose_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
}

void TestHierarchicalSolution::escapeAndCtrlWClose()
{
    QFETCH(QKeyCombination, keys);
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QVERIFY(activate(window));
    QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
    QTRY_VERIFY(!instances::openHierarchicalSolutionWnd());
    QVERIFY(m_calculator->isVisible()); // only that window closed
}

void TestHierarchicalSolution::ctrlQQuits()
{
    calculate();
    HierarchicalSolutionWnd *window = openSolution();
    QVERIFY(window);
    QVERIFY(activate(window));
    QCOMPARE(exitStatusOf([window] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }), 0);
    QVERIFY(!instances::openHierarchicalSolutionWnd());
}

VARNEX_GUI_TEST_MAIN(TestHierarchicalSolution)
#include "tst_hierarchical_solution.moc"
