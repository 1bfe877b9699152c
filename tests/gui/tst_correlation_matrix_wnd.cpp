// The window that analyses a correlation matrix: reached from the pattern's context menu, it
// extracts and rotates as varnex-calc does (every digit), suggests the number of factors, refuses
// bad input with the field at fault focused and the stretch at fault selected, and hands its
// pattern and loadings to the calculator, whose hierarchical solution then says where they came
// from. The analysis runs off the GUI thread; what it gives is shown only for unchanged inputs.
// Checked against a paper's published pattern and Phi, it ranks the conventions as varnex-calc
// does, marks those that reproduce the table and the printed cells the best one does not.

#include "calc/text/matrix.h"
#include "calc/text/number_format.h"
#include "gui/gui_test.h"
#include "windows/background_work.h"
#include "windows/control_wnd.h"
#include "windows/correlation_matrix_wnd.h"
#include "windows/hierarchical_solution_wnd.h"
#include "windows/picture_view.h"
#include "windows/window_instances.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <utility>

namespace {

// VARNEX_FIXTURES_DIR has to be a string literal, since it is joined to the next one while
// compiling. The same path is read into the window's field and handed to varnex-calc, so both
// analyse one text.
const QString kThurstone = VARNEX_FIXTURES_DIR "/correlations/thurstone.txt";
const QString kHarman = VARNEX_FIXTURES_DIR "/correlations/harman74.txt";
// Ends with a slash because the tests append file names to it directly.
const QString kAudits = VARNEX_FIXTURES_DIR "/correlations/audit/";

QString fileText(const QString &path)
{
    // A file that cannot be opened reads as empty text, not as a failure here; the mistake then
    // shows in the comparison that uses the text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What varnex-calc prints for these arguments: standard output, and its notes without the
// program's name.
struct CalcOutput {
    // The output is kept unsplit because some tests compare it whole with a field and others take
    // it apart with cells().
    QString out;
    QStringList notes;
};

// Blocks the test until the program ends, for at most a minute. The arguments go as a list and
// pass through no shell, so a path with spaces needs no quoting.
CalcOutput varnexCalc(const QStringList &arguments)
{
    QProcess process;
    process.start(VARNEX_CALC_PATH, arguments);
    process.waitForFinished(60000);
    CalcOutput output{QString::fromUtf8(process.readAllStandardOutput()), {}};
    // Skipping empty parts drops the piece after the last newline, so each note is one entry. The
    // line is copied before the prefix goes, because remove() changes the string it is called on.
    for (const QString &line : QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts))
        output.notes << QString(line).remove(QRegularExpression("^varnex-calc: "));
    return output;
}

// Rows of tab-separated cells.
QList<QStringList> cells(const QString &text)
{
    QList<QStringList> rows;
    // Blank lines are dropped but empty cells are kept, so that later cells stay in their columns:
    // "a\t\tb" gives three cells.
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
        rows << line.split('\t');
    return rows;
}

// Rows of numbers as the window's tables give them in full (what a copied cell holds): 15
// significant digits.
QList<QStringList> presented(const QList<QStringList> &rows)
{
    // Each number is parsed and written again by the program's own formatter, so a file that holds
    // more digits than the window shows still compares equal as text.
    QList<QStringList> shown;
    for (const QStringList &row : rows) {
        shown << QStringList{};
        for (const QString &cell : row)
            shown.back() << QString::fromStdString(formatMatrixValue(cell.toDouble()));
    }
    return shown;
}

// A table of the window as it copies it, the first column (the names) left out.
QList<QStringList> modelCells(const QAbstractItemModel *model, int columns)
{
    // Columns count from 1 and `columns` is included: with 3 it takes columns 1 to 3, leaving out
    // the names in column 0 and, in the pattern table, h2 in column 4.
    QList<QStringList> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList row;
        for (int j = 1; j <= columns; ++j)
            row << model->index(i, j).data(Qt::EditRole).toString();
        rows << row;
    }
    return rows;
}

// The pattern and Phi of a solution written by tests/fixtures/correlations/expected.py (numpy and
// scipy, from the mathematics alone): the lines after "pattern" and after "phi".
std::pair<QList<QStringList>, QList<QStringList>> optimumSolution(const QString &name)
{
    std::pair<QList<QStringList>, QList<QStringList>> solution;
    // Points at the half of `solution` being filled, or is null outside both blocks, where lines
    // are skipped.
    QList<QStringList> *block = nullptr;
    for (const QString &line : fileText(VARNEX_FIXTURES_DIR "/correlations/" + name + ".expected").split('\n')) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        // A heading is a line of exactly one word. Below it, rows of numbers are collected,
        // including those that begin with a minus sign; a blank line or one that begins with a
        // letter ends the block.
        if (words.size() == 1 && (words.front() == "pattern" || words.front() == "phi"))
            block = words.front() == "pattern" ? &solution.first : &solution.second;
        else if (block && !words.isEmpty() && !words.front().front().isLetter())
            *block << words;
        else
            block = nullptr;
    }
    return solution;
}

// `ours` where each number lies within 1e-6 of the one in the same place of `theirs` (the
// optimum, which the engine's search reaches to about 1e-9): there `theirs`'s text, so that a
// comparison of the two shows only the numbers that differ.
QList<QStringList> agreeing(QList<QStringList> ours, const QList<QStringList> &theirs)
{
    // Only places that exist in both lists are compared, so a missing or extra row stays as it is
    // and still fails the caller's comparison. For example, 0.5000004 against 0.5 becomes "0.5",
    // while 0.500002 keeps its own text. Columns must come in the same order and with the same
    // signs.
    for (qsizetype i = 0; i < ours.size() && i < theirs.size(); ++i)
        for (qsizetype j = 0; j < ours[i].size() && j < theirs[i].size(); ++j)
            if (std::abs(ours[i][j].toDouble() - theirs[i][j].toDouble()) < 1e-6)
                ours[i][j] = theirs[i][j];
    return ours;
}

// Sets a control of the window by its name to `value`, as a person would choose it.
void setControl(QWidget *window, const QString &name, const QVariant &value)
{
    // Finds hidden controls as well as visible ones. A failed QVERIFY2 in here records the failure
    // but returns only from this helper, so the calling test goes on to its next line.
    QWidget *control = window->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        // findText() gives -1 for an entry that is not there, and setting that index would merely
        // clear the choice. Checking first turns a misspelt entry into a failure that names it.
        QVERIFY2(box->findText(value.toString()) >= 0, qPrintable(value.toString()));
        box->setCurrentIndex(box->findText(value.toString()));
    }
    else if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setChecked(value.toBool());
    else if (auto *number = qobject_cast<QDoubleSpinBox *>(control))
        number->setValue(value.toDouble());
    else if (auto *count = qobject_cast<QSpinBox *>(control))
        count->setValue(value.toInt());
    else if (auto *line = qobject_cast<QLineEdit *>(control))
        line->setText(value.toString());
    else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        text->setPlainText(value.toString());
}

} // namespace

// Drives the window through its named controls and holds what it shows against a run of
// varnex-calc with the same settings. Most tests follow one path: open() triggers the calculator's
// menu entry, the controls are filled, pressAndWait() starts the work and runs the event loop
// until it is over, and the tables and labels are read by object name. Qt Test calls init() and
// cleanup() around each test and each data row, so windows are made afresh each time. The slots
// ending in _data fill the rows for the test of the same name. Tests share just the calculator
// pointer and the folder for varnex-calc's files.
class TestCorrelationMatrixWnd : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entryOpensOneWindow();
    void extractsAndRotatesAsVarnexCalc_data();
    void extractsAndRotatesAsVarnexCalc();
    void showsOnlyTheSettingsThatApply_data();
    void showsOnlyTheSettingsThatApply();
    void takesTheSeedsVarnexCalcTakes();
    void usesThePatternAndTheLoadings();
    void orthogonalFactorsCannotBeUsed();
    void refusesBadInput_data();
    void refusesBadInput();
    void suggestsTheNumberOfFactors();
    void runsOffTheGuiThreadForTheInputsItWasAskedFor();
    void theProgramEndsAfterItsBackgroundWork();
    void checksAgainstThePaperAsVarnexCalc_data();
    void checksAgainstThePaperAsVarnexCalc();
    void refusesBadPublishedTables_data();
    void refusesBadPublishedTables();

private:
    CorrelationMatrixWnd *open();
    // Thurstone's nine tests, N 213, three factors: the matrix, the counts, and the defaults.
    CorrelationMatrixWnd *openWithThurstone();
    // Presses a button and waits until the window is idle again.
    bool pressAndWait(CorrelationMatrixWnd *window, const char *button);

    // Set again by init() before each test, because cleanup() destroys the window it points to.
    ControlWnd *m_calculator = nullptr;
    // One folder for the whole run, removed with the test object. Rows reuse the names pattern.txt
    // and phi.txt, so a test must run varnex-calc before it reads them.
    QTemporaryDir m_files;
};

void TestCorrelationMatrixWnd::init()
{
    m_calculator = startWorking();
}

void TestCorrelationMatrixWnd::cleanup()
{
    // Runs after a failed test too. A failed check returns from the test early, so the tests leave
    // closing their windows to this call; nothing typed in one row reaches the next.
    destroyAllWindows();
}

// Goes through the menu as a person does, so each test that opens the window also checks that the
// entry comes first and is worded as expected. Returns null when it does not, which the callers
// check before using the window.
CorrelationMatrixWnd *TestCorrelationMatrixWnd::open()
{
    QMenu *menu = m_calculator->createPatternContextMenu();
    QAction *entry = menu->findChild<QAction *>("CorrelationMatrixAction");
    const bool first = entry && menu->actions().first() == entry
        && entry->text() == QString::fromUtf8("From a Correlation Matrix\u2026");
    // The entry is found as a child of the menu, so it must be triggered before the menu is
    // deleted. The outcome is kept in `first` because the entry cannot be asked afterwards.
    if (first)
        entry->trigger();
    delete menu;
    return first ? instances::CorrelationMatrixWnd() : nullptr;
}

CorrelationMatrixWnd *TestCorrelationMatrixWnd::openWithThurstone()
{
    CorrelationMatrixWnd *window = open();
    // Passes on open()'s failure, so that the test's own check reports it and no field is looked
    // up on a null window.
    if (!window)
        return nullptr;
    window->findChild<QPlainTextEdit *>("CorrelationsFld")->setPlainText(fileText(kThurstone));
    window->findChild<QLineEdit *>("ObservationsFld")->setText("213");
    window->findChild<QLineEdit *>("FactorsFld")->setText("3");
    return window;
}

// Relies on the click turning ExtractBtn off before it returns, whichever button was pressed; were
// it turned off later, the wait would end at once with the old results still shown. Waiting runs
// the event loop, which is how the worker's outcome is delivered. Returns false after a minute.
bool TestCorrelationMatrixWnd::pressAndWait(CorrelationMatrixWnd *window, const char *button)
{
    auto *pressed = window->findChild<QPushButton *>(button);
    pressed->click();
    auto *extract = window->findChild<QPushButton *>("ExtractBtn");
    return QTest::qWaitFor([extract] { return extract->isEnabled(); }, 60000);
}

void TestCorrelationMatrixWnd::entryOpensOneWindow()
{
    QMenu *menu = m_calculator->createPatternContextMenu();
    QVERIFY(menu->actions().size() > 5); // the standard editing entries stay, below it
    delete menu;
    CorrelationMatrixWnd *window = open();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), "From a Correlation Matrix");
    // Triggering the entry a second time has to give the same window, not a second one.
    QCOMPARE(open(), window);
    QVERIFY(!window->findChild<QPushButton *>("UseTheseBtn")->isEnabled());
}

// Each row states one analysis twice, as window controls by object name and as varnex-calc
// options. The two must be changed together, or the comparison is between different analyses.
void TestCorrelationMatrixWnd::extractsAndRotatesAsVarnexCalc_data()
{
    QTest::addColumn<QVariantMap>("controls");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("optimum"); // the independent script's solution, where it wrote one

    // Nothing is set on either side, so this row also shows that the window and varnex-calc start
    // from the same defaults.
    QTest::newRow("minres, oblimin") << QVariantMap{} << QStringList{} << "thurstone.3.minres.oblimin";
    QTest::newRow("ml, geomin") << QVariantMap{{"ExtractionBox", "maximum likelihood"},
                                               {"RotationBox", "geomin"},
                                               {"EpsilonBox", 0.001}}
                                << QStringList{"--extraction", "ml", "--rotation", "geomin", "--geomin-epsilon", "0.001"}
                                << "thurstone.3.ml.geomin-0.001";
    QTest::newRow("paf, promax") << QVariantMap{{"ExtractionBox", "principal axes"},
                                                {"RotationBox", "promax"},
                                                {"PowerBox", 3},
                                                {"TargetBox", "raw varimax loadings (R's promax)"}}
                                 << QStringList{"--extraction", "paf",          "--rotation",      "promax",
                                                "--promax-power", "3",          "--promax-target", "raw"}
                                 << "thurstone.3.paf.promax-3-raw";
    // The promax power is given on neither side, so the row depends on both having the same
    // default.
    QTest::newRow("ml, promax to normalised rows")
        << QVariantMap{{"ExtractionBox", "maximum likelihood"},
                       {"RotationBox", "promax"},
                       {"TargetBox", "rows normalised (psych, SPSS)"}}
        << QStringList{"--extraction", "ml", "--rotation", "promax", "--promax-target", "normalized"}
        << "thurstone.3.ml.promax-4-normalized";
    QTest::newRow("oblimin without Kaiser") << QVariantMap{{"KaiserBox", false}} << QStringList{"--no-kaiser"}
                                            << "thurstone.3.minres.oblimin-nokaiser";
    // With no independent solution named, the test compares this row with varnex-calc only.
    QTest::newRow("oblimin's settings") << QVariantMap{{"GammaBox", -0.5},
                                                       {"KaiserBox", false},
                                                       {"StartsBox", 20},
                                                       {"SeedBox", 7}}
                                        << QStringList{"--gamma", "-0.5", "--no-kaiser", "--starts", "20", "--seed", "7"}
                                        << "";
    // The seed is 2^64 - 1, given as text because no int or double holds it: as a double it would
    // round to 18446744073709551616, one too many.
    QTest::newRow("the largest seed") << QVariantMap{{"StartsBox", 3}, {"SeedBox", "18446744073709551615"}}
                                      << QStringList{"--starts", "3", "--seed", "18446744073709551615"} << "";
}

void TestCorrelationMatrixWnd::extractsAndRotatesAsVarnexCalc()
{
    QFETCH(QVariantMap, controls);
    QFETCH(QStringList, options);
    QFETCH(QString, optimum);
    CorrelationMatrixWnd *window = openWithThurstone();
    QVERIFY(window);
    // QVariantMap runs in the order of its keys, so EpsilonBox is set before RotationBox becomes
    // geomin, while the rotation is still the default. The row works only as long as choosing a
    // rotation leaves the other settings' values alone.
    for (auto control = controls.cbegin(); control != controls.cend(); ++control)
        setControl(window, control.key(), control.value());
    QVERIFY(pressAndWait(window, "ExtractBtn"));

    const QString pattern = m_files.filePath("pattern.txt");
    const QString phi = m_files.filePath("phi.txt");
    // The row's options follow the shared ones, which repeat what openWithThurstone() typed: the
    // same file, 213 observations and 3 factors.
    const CalcOutput calc = varnexCalc(QStringList{"--correlations", kThurstone, "--observations", "213", "--factors",
                                                   "3", "--pattern-out", pattern, "--phi-out", phi}
                                       + options);
    const auto *patternTable = window->findChild<QAbstractItemModel *>("PatternTable");
    QCOMPARE(patternTable->index(2, 0).data().toString(), "Sent.Completion");
    QCOMPARE(patternTable->headerData(4, Qt::Horizontal).toString(), "h2");
    // Compared as text, so a difference within the 15 digits fails. This shows that the window and
    // varnex-calc agree, while the solutions below show that what they agree on is the optimum.
    QCOMPARE(modelCells(patternTable, 3), presented(cells(fileText(pattern))));
    QCOMPARE(modelCells(window->findChild<QAbstractItemModel *>("PhiTable"), 3), presented(cells(fileText(phi))));
    if (!optimum.isEmpty()) {
        const auto [expectedPattern, expectedPhi] = optimumSolution(optimum);
        // A missing or misnamed solution file reads as two empty lists; this says so plainly,
        // before the tables are compared.
        QVERIFY(!expectedPattern.isEmpty() && !expectedPhi.isEmpty());
        QCOMPARE(agreeing(modelCells(patternTable, 3), expectedPattern), expectedPattern);
        QCOMPARE(agreeing(modelCells(window->findChild<QAbstractItemModel *>("PhiTable"), 3), expectedPhi), expectedPhi);
    }

    // Every note varnex-calc gives, of the analysis and of the second-order loadings' estimate.
    const QString said = window->findChild<QLabel *>("Notes")->text() + "\n"
        + window->findChild<QLabel *>("SecondOrder")->text();
    // Without this, a run that printed no notes would pass the loop below with nothing checked.
    // The window may say more than varnex-calc, but not less.
    QVERIFY(!calc.notes.isEmpty());
    for (const QString &note : calc.notes)
        QVERIFY2(said.contains(note), qPrintable(note + "\nnot in\n" + said));
}

// Digits up to the largest seed, as varnex-calc and the page take them; a digit more is not typed,
// and a field left empty takes the default again.
void TestCorrelationMatrixWnd::takesTheSeedsVarnexCalcTakes()
{
    CorrelationMatrixWnd *window = open();
    QVERIFY(window);
    auto *seed = window->findChild<QLineEdit *>("SeedBox");
    QVERIFY(seed);
    // Emptied first, so that the typed digits are not added to the seed already there. Keys are
    // sent one by one because the test is about what the field refuses while typing, and setText()
    // does not go through a line edit's validator.
    seed->clear();
    QTest::keyClicks(seed, "18446744073709551616x");
    // Nineteen digits were taken. The twentieth, a 6, would have made 2^64, one above the largest
    // seed, and was refused, as was the letter; a 5 in that place just fits.
    QCOMPARE(seed->text(), "1844674407370955161");
    QTest::keyClicks(seed, "5");
    QCOMPARE(seed->text(), "18446744073709551615");
    seed->selectAll();
    QTest::keyClick(seed, Qt::Key_Delete);
    QTest::keyClick(seed, Qt::Key_Return);
    QCOMPARE(seed->text(), "1");
}

// Each row's name is also the text chosen in RotationBox, so renaming a row changes what it tests.
void TestCorrelationMatrixWnd::showsOnlyTheSettingsThatApply_data()
{
    QTest::addColumn<QStringList>("shown");

    const QStringList searched{"KaiserBox", "StartsBox", "SeedBox"};
    QTest::newRow("oblimin") << QStringList{"GammaBox", "SecondOrderBox"} + searched;
    QTest::newRow("quartimin") << QStringList{"SecondOrderBox"} + searched;
    QTest::newRow("geomin") << QStringList{"EpsilonBox", "SecondOrderBox"} + searched;
    QTest::newRow("promax") << QStringList{"PowerBox", "TargetBox", "SecondOrderBox"} + searched;
    QTest::newRow("varimax") << searched;
    QTest::newRow("none") << QStringList{};
}

void TestCorrelationMatrixWnd::showsOnlyTheSettingsThatApply()
{
    QFETCH(QStringList, shown);
    CorrelationMatrixWnd *window = open();
    QVERIFY(window);
    setControl(window, "RotationBox", QTest::currentDataTag());
    // isVisible() is true only when the window itself is shown too, which open() has seen to; in a
    // hidden window every row would look like "none".
    QStringList visible;
    for (const char *name : {"GammaBox", "EpsilonBox", "PowerBox", "TargetBox", "KaiserBox", "StartsBox", "SeedBox",
                             "SecondOrderBox"})
        if (window->findChild<QWidget *>(name)->isVisible())
            visible << name;
    // The row lists its controls in another order than the loop visits them, and only the sets
    // matter.
    shown.sort();
    visible.sort();
    QCOMPARE(visible, shown);
}

void TestCorrelationMatrixWnd::usesThePatternAndTheLoadings()
{
    CorrelationMatrixWnd *window = openWithThurstone();
    QVERIFY(window);
    QVERIFY(pressAndWait(window, "ExtractBtn"));
    auto *use = window->findChild<QPushButton *>("UseTheseBtn");
    QVERIFY(use->isEnabled());
    // Becomes null if the hand-over deletes the window, so the wait below accepts both a deleted
    // window and a hidden one. `window` itself must not be used after the click.
    const QPointer<QWidget> gone = window;
    use->click();
    QTRY_VERIFY(!gone || !gone->isVisible());

    const QString pattern = m_files.filePath("pattern.txt");
    const CalcOutput calc = varnexCalc(
        {"--correlations", kThurstone, "--observations", "213", "--factors", "3", "--pattern-out", pattern});
    QCOMPARE(m_calculator->Nvariables()->text(), "9");
    QCOMPARE(m_calculator->Nfactors()->text(), "3");
    // The field shows the pattern, every digit with the labels, and reads back as it.
    const std::string shown = m_calculator->PmatrixFld()->toPlainText().toStdString();
    // Parsing the field with the program's own reader shows that the labels and digits put there
    // can be read back as a matrix of 9 rows and 3 columns.
    const Matrix read(9, 3, shown);
    QList<QStringList> readBack;
    // Seventeen significant digits tell any two doubles apart, so equal texts here mean that no
    // digit was lost on the way through the field. The file's cells are written the same way
    // below.
    for (std::int64_t i = 0; i < read.rows(); ++i)
        readBack << QStringList{QString::number(read.at(i, 0), 'g', 17), QString::number(read.at(i, 1), 'g', 17),
                                QString::number(read.at(i, 2), 'g', 17)};
    QList<QStringList> written;
    for (const QStringList &row : cells(fileText(pattern))) {
        QStringList numbers;
        for (const QString &cell : row)
            numbers << QString::number(cell.toDouble(), 'g', 17);
        written << numbers;
    }
    QCOMPARE(readBack, written);
    QCOMPARE(read.rowLabels().front(), "Sentences");
    // One line per factor. Only their number is checked here; wrong loadings would show in the
    // calculated result, which is compared with varnex-calc's output.
    QCOMPARE(m_calculator->FmatrixFld()->toPlainText().split('\n', Qt::SkipEmptyParts).size(), 3);

    m_calculator->CalculateBtn()->click();
    QCOMPARE(m_calculator->SmatrixFld()->toPlainText(), calc.out);
    QMenu *resultMenu = m_calculator->createResultContextMenu();
    // As in open(), the entry is triggered while its menu still exists.
    resultMenu->findChild<QAction *>("HierarchicalSolutionAction")->trigger();
    delete resultMenu;
    HierarchicalSolutionWnd *solution = instances::openHierarchicalSolutionWnd();
    QVERIFY(solution);
    const QStringList notes = solution->findChild<QLabel *>("Notes")->text().split('\n');
    // value() gives an empty text when there are too few notes, so a missing note fails the
    // comparison and does not stop the program.
    QCOMPARE(notes.value(0), "The first-order pattern is the rotated pattern of the Correlation Matrix (9 variables, "
                             "3 factors, 213 observations): minres extraction; oblimin rotation (gamma 0, Kaiser "
                             "normalisation).");
    QVERIFY2(notes.value(1).startsWith("The second-order loadings were estimated from the factor correlations (minres)"),
             qPrintable(notes.value(1)));

    // A pattern typed over the one taken over is the user's own: read from the text, and the notes
    // no longer say where it came from.
    m_calculator->PmatrixFld()->setPlainText(QString::fromStdString(shown));
    // The typed text is the very one taken over, so the result must stay the same while the note
    // about its origin goes: what counts is that the field was edited, not that its content
    // differs.
    m_calculator->CalculateBtn()->click();
    QCOMPARE(m_calculator->SmatrixFld()->toPlainText(), calc.out);
    QVERIFY(!solution->findChild<QLabel *>("Notes")->text().contains("Correlation Matrix"));
}

void TestCorrelationMatrixWnd::orthogonalFactorsCannotBeUsed()
{
    CorrelationMatrixWnd *window = openWithThurstone();
    QVERIFY(window);
    setControl(window, "RotationBox", "varimax");
    QVERIFY(pressAndWait(window, "ExtractBtn"));
    // The pattern is still shown in full, so the button below is off because of the rotation and
    // not for want of a solution.
    QCOMPARE(window->findChild<QAbstractItemModel *>("PatternTable")->rowCount(), 9);
    QVERIFY(!window->findChild<QPushButton *>("UseTheseBtn")->isEnabled());
    QCOMPARE(window->findChild<QLabel *>("UseReason")->text(),
             "The factors of an orthogonal rotation (or none) do not correlate, so there is no second-order factor "
             "to follow.");
}

// The message may be just the start of what the box says. `selected` is the exact stretch that
// must be highlighted, empty where there is nothing to point at.
void TestCorrelationMatrixWnd::refusesBadInput_data()
{
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("observations");
    QTest::addColumn<QString>("factors");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("selected");

    const QString thurstone = fileText(kThurstone);
    // The altered cell must occur in the fixture exactly as written; otherwise the replacement
    // changes nothing, the matrix is accepted and no message comes.
    QTest::newRow("a correlation above 1")
        << fileText(VARNEX_FIXTURES_DIR "/correlations/thurstone_lower.txt").replace("0.598 0.452", "0.598 1.452")
        << "213" << "3"
        << "Correlation Matrix: The correlation matrix's row 9, column 8 (Letter.Group and Pedigrees) is 1.452: a "
           "correlation lies between -1 and 1."
        << "CorrelationsFld" << "1.452";
    QTest::newRow("no matrix") << "" << "213" << "3" << "No data in Correlation Matrix field" << "CorrelationsFld" << "";
    QTest::newRow("N not digits") << thurstone << "2l3" << "3"
                                  << "The number of observations must be a whole number in digits, not \"2l3\"."
                                  << "ObservationsFld" << "2l3";
    // Nine variables need at least ten observations, so 9 is the largest number refused for being
    // too small.
    QTest::newRow("N below the variables") << thurstone << "9" << "3"
                                           << "The number of observations must range from 10 (more than the 9 "
                                              "variables) to 1000000000."
                                           << "ObservationsFld" << "9";
    // A usual conversion to a number would accept the sign; the field takes digits only.
    QTest::newRow("factors not digits") << thurstone << "213" << "+3"
                                        << "The count of first-order factors must be a whole number in digits, not "
                                           "\"+3\"."
                                        << "FactorsFld" << "+3";
    QTest::newRow("factors out of range") << thurstone << "213" << "11" << "Factors must range from 2-10"
                                          << "FactorsFld" << "11";
    // Nine lies within the fixed range of 2 to 10 that refuses 11 in the row above, but not within
    // the range for this matrix, which ends one below its 9 variables.
    QTest::newRow("too many factors") << thurstone << "213" << "9"
                                      << "9 factors cannot be extracted from 9 variables: the number of factors must "
                                         "range from 2 to 8."
                                      << "FactorsFld" << "9";
}

void TestCorrelationMatrixWnd::refusesBadInput()
{
    QFETCH(QString, matrix);
    QFETCH(QString, observations);
    QFETCH(QString, factors);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QString, selected);
    CorrelationMatrixWnd *window = open();
    QVERIFY(window);
    QVERIFY(activate(window));
    setControl(window, "CorrelationsFld", matrix);
    setControl(window, "ObservationsFld", observations);
    setControl(window, "FactorsFld", factors);
    // Has to exist before the button is pressed: a modal box can run its own event loop inside the
    // click, and then only this object's timer can close it and let the test go on.
    MessageBoxAnswerer answerer;
    QVERIFY(pressAndWait(window, "ExtractBtn"));
    // Waits, because the box may appear only after the button is enabled again.
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().startsWith(message), qPrintable(answerer.texts.first()));
    // The messages quote what was typed, which must be shown letter by letter and not be read as
    // markup.
    QVERIFY(answerer.plainText);
    QWidget *focused = window->focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), field);
    // The fields at fault are of two kinds, and each gives its selection in its own way. The name
    // check above comes first, so that a focus on some other control is reported before the casts.
    const QString selection = qobject_cast<QPlainTextEdit *>(focused)
        ? qobject_cast<QPlainTextEdit *>(focused)->textCursor().selectedText()
        : qobject_cast<QLineEdit *>(focused)->selectedText();
    QCOMPARE(selection, selected);
    QVERIFY(!window->findChild<QPushButton *>("UseTheseBtn")->isEnabled());
}

void TestCorrelationMatrixWnd::suggestsTheNumberOfFactors()
{
    CorrelationMatrixWnd *window = openWithThurstone();
    QVERIFY(window);
    QVERIFY(pressAndWait(window, "SuggestBtn"));
    // No number of factors is passed: the 3 typed in the window must play no part in the
    // suggestion.
    const CalcOutput calc = varnexCalc({"--correlations", kThurstone, "--observations", "213", "--suggest-factors"});
    auto *tabs = window->findChild<QTabWidget *>("ResultTabs");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), "Number of Factors");
    const auto *table = window->findChild<QAbstractItemModel *>("FactorCountTable");
    QList<QStringList> shown;
    // The column titles form the first row, as in varnex-calc's output, so one comparison covers
    // titles and numbers.
    shown << QStringList{};
    for (int j = 0; j < table->columnCount(); ++j)
        shown.back() << table->headerData(j, Qt::Horizontal).toString();
    for (int i = 0; i < table->rowCount(); ++i) {
        shown << QStringList{};
        for (int j = 0; j < table->columnCount(); ++j)
            shown.back() << table->index(i, j).data(Qt::EditRole).toString();
    }
    QCOMPARE(shown, cells(calc.out));
    QCOMPARE(window->findChild<QLabel *>("Suggestions")->text(), calc.notes.join('\n'));
    QVERIFY(window->findChild<PictureView *>("ScreePlot")->picture().contains("<svg"));
}

void TestCorrelationMatrixWnd::runsOffTheGuiThreadForTheInputsItWasAskedFor()
{
    CorrelationMatrixWnd *window = openWithThurstone();
    QVERIFY(window);
    auto *extract = window->findChild<QPushButton *>("ExtractBtn");
    // The outcome comes back through the event loop, so nothing below can come after it.
    extract->click();
    // Checked before the event loop runs again, so the buttons must already be off when click()
    // returns. That keeps a second analysis from starting while the first one runs.
    QVERIFY(!extract->isEnabled());
    QVERIFY(!window->findChild<QPushButton *>("SuggestBtn")->isEnabled());
    QVERIFY(window->findChild<QProgressBar *>("BusyBar")->isVisible());
    // Changes an input while the work for 213 observations is under way. Its outcome must then be
    // dropped: no rows in the table, nothing to use, and a status that says why.
    window->findChild<QLineEdit *>("ObservationsFld")->setText("214");
    QTRY_VERIFY_WITH_TIMEOUT(extract->isEnabled(), 60000);
    QVERIFY(!window->findChild<QProgressBar *>("BusyBar")->isVisible());
    QCOMPARE(window->findChild<QAbstractItemModel *>("PatternTable")->rowCount(), 0);
    QVERIFY(window->findChild<QLabel *>("Status")->text().startsWith("The inputs changed while this ran"));
    QVERIFY(!window->findChild<QPushButton *>("UseTheseBtn")->isEnabled());

    // The same again with the inputs left alone: the outcome is shown and can be used.
    QVERIFY(pressAndWait(window, "ExtractBtn"));
    QCOMPARE(window->findChild<QAbstractItemModel *>("PatternTable")->rowCount(), 9);
    QVERIFY(window->findChild<QPushButton *>("UseTheseBtn")->isEnabled());
    // A change afterwards takes the solution's use away: it no longer belongs to the inputs.
    window->findChild<QLineEdit *>("FactorsFld")->setText("2");
    QVERIFY(!window->findChild<QPushButton *>("UseTheseBtn")->isEnabled());
}

// A window closed while it computes leaves its work running; the program waits for it before it
// ends, so that the work never runs on while the program's objects are destroyed.
void TestCorrelationMatrixWnd::theProgramEndsAfterItsBackgroundWork()
{
    // Written by the worker thread and read by this one, hence atomic. The work holds a reference
    // to it, so it must outlive the work, which the wait below ensures.
    std::atomic<bool> ended = false;
    QThread *work = makeBackgroundWork([&ended] {
        // Long enough that the work is still going when the wait begins; without a real wait,
        // `ended` would still be false at the check.
        QThread::msleep(200);
        ended = true;
    });
    work->start();
    waitForBackgroundWork();
    QVERIFY(ended);
}

// The header and every row of a table as the window copies it.
QList<QStringList> tableCells(const QAbstractItemModel *table)
{
    // Starts with one empty row, which the titles then fill. Unlike modelCells(), this keeps the
    // column of names.
    QList<QStringList> shown{{}};
    for (int j = 0; j < table->columnCount(); ++j)
        shown.back() << table->headerData(j, Qt::Horizontal).toString();
    for (int i = 0; i < table->rowCount(); ++i) {
        shown << QStringList{};
        for (int j = 0; j < table->columnCount(); ++j)
            shown.back() << table->index(i, j).data(Qt::EditRole).toString();
    }
    return shown;
}

// The cells of a table with a background, "row name/column name" each.
QStringList markedCells(const QAbstractItemModel *table)
{
    // Goes row by row and left to right, so the expected names must be listed in that order.
    QStringList marked;
    for (int i = 0; i < table->rowCount(); ++i)
        for (int j = 0; j < table->columnCount(); ++j)
            if (table->index(i, j).data(Qt::BackgroundRole).isValid())
                marked << table->index(i, 0).data().toString() + "/" + table->headerData(j, Qt::Horizontal).toString();
    return marked;
}

void TestCorrelationMatrixWnd::checksAgainstThePaperAsVarnexCalc_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("verdictStart");
    QTest::addColumn<QStringList>("differing");  // the printed cells marked, of the pattern and of Phi
    QTest::addColumn<QString>("tooltipStart");   // the first one's
    QTest::addColumn<bool>("firstReproduces");

    // The altered table prints 0.03 for WordMeaning on the second factor where the best convention
    // gives -0.02. Two printed decimals leave room for about 0.005 either way, so this cell is
    // marked and no convention reproduces the whole table.
    QTest::newRow("one cell altered")
        << "harman74.4.pa-promax.d2.altered.pattern.txt"
        << "No convention reproduces the table within its rounding; the closest is paf stopped with promax"
        << QStringList{"WordMeaning/F2"} << "0.03\nThe best convention gives -0.02" << false;
    QTest::newRow("as printed") << "harman74.4.pa-promax.d2.pattern.txt"
                                << "Reproduced within its rounding by paf stopped with promax" << QStringList{}
                                << QString() << true;
}

void TestCorrelationMatrixWnd::checksAgainstThePaperAsVarnexCalc()
{
    QFETCH(QString, pattern);
    QFETCH(QString, verdictStart);
    QFETCH(QStringList, differing);
    QFETCH(QString, tooltipStart);
    QFETCH(bool, firstReproduces);
    CorrelationMatrixWnd *window = open();
    QVERIFY(window);
    // No number of observations is filled in here or passed to varnex-calc below.
    setControl(window, "CorrelationsFld", fileText(kHarman));
    setControl(window, "FactorsFld", "4");
    setControl(window, "StartsBox", 5);
    window->findChild<QPushButton *>("CheckPaperBtn")->click();
    auto *tabs = window->findChild<QTabWidget *>("ResultTabs");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), "Against the Paper");
    setControl(window, "PublishedPatternFld", fileText(kAudits + pattern));
    setControl(window, "PublishedPhiFld", fileText(kAudits + "harman74.4.pa-promax.d2.phi.txt"));
    setControl(window, "RedrawingsBox", 10);
    QVERIFY(pressAndWait(window, "RunAuditBtn"));

    // Repeats the window's settings: 4 factors, 5 starts and 10 redrawings, the last as --perturb.
    // A change to one side needs the same change to the other.
    const CalcOutput calc = varnexCalc({"--correlations", kHarman, "--factors", "4", "--audit", kAudits + pattern,
                                        "--audit-phi", kAudits + "harman74.4.pa-promax.d2.phi.txt", "--perturb", "10",
                                        "--starts", "5"});
    // The output is two tables parted by a blank line: the ranking, with the verdict as its last
    // line, and then the sensitivity table.
    const QStringList blocks = calc.out.split("\n\n");
    QCOMPARE(blocks.size(), 2);
    QList<QStringList> ranking = cells(blocks.front());
    // Taking the verdict off leaves just the rows that the ranking table shows. Joining with tabs
    // restores the line in case cells() split it.
    const QString verdict = ranking.takeLast().join('\t');
    QCOMPARE(window->findChild<QLabel *>("Verdict")->text(), verdict);
    QVERIFY2(verdict.startsWith(verdictStart), qPrintable(verdict));
    const auto *rankingTable = window->findChild<QAbstractItemModel *>("RankingTable");
    QCOMPARE(tableCells(rankingTable), ranking);
    // The best convention's row has a background only when it reproduces the table.
    QCOMPARE(rankingTable->index(0, 0).data(Qt::BackgroundRole).isValid(), firstReproduces);
    QCOMPARE(tableCells(window->findChild<QAbstractItemModel *>("SensitivityTable")), cells(blocks.back()));

    const auto *printedPattern = window->findChild<QAbstractItemModel *>("PrintedPatternTable");
    // The pattern's cells come first and Phi's after them, as in the row's list.
    QCOMPARE(markedCells(printedPattern) + markedCells(window->findChild<QAbstractItemModel *>("PrintedPhiTable")),
             differing);
    if (!differing.isEmpty()) {
        QVERIFY2(verdict.contains("row WordMeaning, column 2 of the pattern"), qPrintable(verdict));
        // Column 0 holds the names, so the second factor is column 2. constFirst() needs a match,
        // and the comparison of the marked cells above has already shown that the row exists.
        const QModelIndex cell = printedPattern->match(printedPattern->index(0, 0), Qt::DisplayRole, "WordMeaning")
                                     .constFirst()
                                     .siblingAtColumn(2);
        const QString tooltip = cell.data(Qt::ToolTipRole).toString();
        QVERIFY2(tooltip.startsWith(tooltipStart), qPrintable(tooltip));
    }

    // The report, saved as a person saves it: the same verdict and cells, the tables named by their fields.
    QTemporaryDir folder;
    QTimer answer;
    // The save button opens a modal dialog, and click() returns only when it closes, so the dialog
    // is filled in from a timer that fires inside its event loop.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->setDirectory(folder.path());
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText("audit");
            // Called by name, since QFileDialog makes accept() protected, and queued, so that the
            // dialog closes after this handler has returned.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    answer.start(20);
    window->findChild<QPushButton *>("SaveAuditBtn")->click();
    // Stopped as soon as the dialog is done, so that the timer answers no other one.
    answer.stop();
    // The name was typed as "audit" without an ending, so this also checks that .html is added.
    const QString report = fileText(folder.filePath("audit.html"));
    QVERIFY2(report.contains("<p>" + verdict + "</p>"), qPrintable(report.left(2000)));
    // Counts the marked cells of both tables in the report, which must be as many as the window
    // marks.
    QCOMPARE(report.count("<td class=\"differs\""), differing.size());
    QVERIFY(report.contains("<h3>Published pattern</h3>") && report.contains("<h3>Published factor correlations</h3>"));
}

void TestCorrelationMatrixWnd::refusesBadPublishedTables_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("phi");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("selected");

    const QString pattern = fileText(kAudits + "harman74.4.pa-promax.d2.pattern.txt");
    QTest::newRow("no pattern") << "" << "" << "Published pattern: The published pattern's text is empty." << "PublishedPatternFld"
                                << "";
    // Works on a copy, because replace() changes the string in place and the next row needs the
    // pattern intact. The zero becomes a letter O, and the entry is counted from after the row's
    // label.
    QTest::newRow("a word in the pattern") << QString(pattern).replace("0.89 -0.02", "0.89 -O.02") << ""
                                           << "Published pattern: Entry 2 of line 10 (\"-O.02\") after the label "
                                              "\"WordMeaning\" is not a number."
                                           << "PublishedPatternFld" << "-O.02";
    // The pattern is good here, so the fault can only be found in Phi. Its rows have no labels,
    // and the message accordingly names none.
    QTest::newRow("a word in Phi") << pattern << "1\n0.5 1\n0.4 0.3 1\n0.3 O.2 0.1 1"
                                   << "Published factor correlations: Entry 2 of line 4 (\"O.2\") is not a number."
                                   << "PublishedPhiFld" << "O.2";
}

void TestCorrelationMatrixWnd::refusesBadPublishedTables()
{
    QFETCH(QString, pattern);
    QFETCH(QString, phi);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QString, selected);
    CorrelationMatrixWnd *window = open();
    QVERIFY(window);
    QVERIFY(activate(window));
    setControl(window, "CorrelationsFld", fileText(kHarman));
    setControl(window, "FactorsFld", "4");
    setControl(window, "PublishedPatternFld", pattern);
    setControl(window, "PublishedPhiFld", phi);
    setControl(window, "RedrawingsBox", 0);
    MessageBoxAnswerer answerer;
    QVERIFY(pressAndWait(window, "RunAuditBtn"));
    QTRY_COMPARE(answerer.texts.size(), 1);
    // The whole message is compared here, not just its start.
    QCOMPARE(answerer.texts.first(), message);
    QWidget *focused = window->focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), field);
    // Both published tables are typed into plain text fields, so one cast serves for each row.
    QCOMPARE(qobject_cast<QPlainTextEdit *>(focused)->textCursor().selectedText(), selected);
    QVERIFY(!window->findChild<QPushButton *>("SaveAuditBtn")->isEnabled());
}

// Gives the program its main(), which makes the application object before the test object, as
// widgets need. The include below brings in the meta-object code, which a class with Q_OBJECT
// declared in a .cpp file needs to link.
VARNEX_GUI_TEST_MAIN(TestCorrelationMatrixWnd)
#include "tst_correlation_matrix_wnd.moc"
