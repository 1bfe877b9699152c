/*
 * Turns a pasted correlation matrix, two counts and the chosen settings into a factor solution, a
 * suggested number of factors or a check against a published table. The three run buttons share
 * one path: inputs() copies the controls into a form, runInBackground computes from that copy on
 * another thread, and a show method fills the tabs back on the window's thread. m_generation ties
 * an outcome to the inputs it came from; a run whose inputs changed meanwhile is dropped. m_choice
 * holds the solution that can be handed over and m_audit the last successful check, and they
 * decide whether Use These and Save Report are enabled.
 */
#include "windows/correlation_matrix_wnd.h"

#include "calc/render/calculator_words.h"
#include "calc/render/diagrams.h"
#include "calc/render/report.h"
#include "calc/solve/analysis_tables.h"
#include "calc/text/number_format.h"
#include "windows/background_work.h"
#include "windows/failure_report.h"
#include "windows/matrix_field.h"
#include "windows/message_box.h"
#include "windows/picture_view.h"
#include "windows/save_file.h"
#include "windows/solution_table_model.h"
#include "windows/solution_views.h"
#include "windows/window_instances.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QValidator>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace {

// A setting's number as a person writes it ("0.01", not "0.010000"); typed with as many decimals
// as the box keeps.
// A number setting of the rotation, with the range, decimals and step the catalogue gives it.
class SettingBox : public QDoubleSpinBox {
public:
    SettingBox(QWidget *parent, RotationSetting setting, const RotationSettings &defaults) : QDoubleSpinBox(parent)
    {
        const SettingRow &row = rowOf(setting);
        // The decimals go first: QDoubleSpinBox rounds its range and its value to the decimals it
        // has at that moment, two by default. With the order turned round, a least value of
        // 0.00001 would become 0.
        setDecimals(row.decimals);
        setRange(row.range.least, row.range.most);
        setSingleStep(row.step);
        // The catalogue row points to the member of RotationSettings that holds this setting, so
        // the default comes from the same structure the computation uses and isn't written a
        // second time here.
        setValue(defaults.*row.number);
        setToolTip(QString::fromUtf8(row.meaning.data(), qsizetype(row.meaning.size())) + ".");
    }

protected:
    // Writes the value with all its decimals, then takes off the zeros at the end, and the point
    // too if nothing follows it: with six decimals 0.010000 becomes 0.01 and 4.000000 becomes 4.
    // The point is the locale's own, so a decimal comma is handled alike.
    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', decimals());
        const QString point = locale().decimalPoint();
        // Zeros are cut only behind a decimal point. A box with no decimals shows 10 as "10", and
        // without this test it would end as "1".
        if (text.contains(point)) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        return text;
    }
};

// The seed as every front end takes it: digits only, up to the largest seed; a field left empty
// takes the default again.
class SeedValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Invalid makes the line edit refuse the keystroke, so a letter or a number seedFromText does
    // not take never gets into the field by typing. An empty field is Intermediate and not
    // Invalid; otherwise the last digit could not be deleted to type another seed.
    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Intermediate;
        return seedFromText(input.toStdString()) ? Acceptable : Invalid;
    }
    // The line edit calls this when editing ends, by Return or by leaving the field, while the
    // text is not yet Acceptable. As validate answers Intermediate for the empty text alone, that
    // is the one case to mend.
    void fixup(QString &input) const override
    {
        if (input.isEmpty())
            input = QString::number(RotationSettings{}.seed);
    }
};

// A choice for each row of the catalogue, by its words, with its method as the item's data.
template <typename Row, typename Method>
QComboBox *createChoices(QWidget *parent, const char *name, const std::vector<Row> &rows, Method Row::*method)
{
    // The method is stored as an int in the item's data, and chosenName and showSettingsThatApply
    // read it back from there. The order and the wording of the rows can therefore change without
    // touching the code that reads the choice.
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const Row &row : rows)
        box->addItem(QString::fromUtf8(row.words.data(), qsizetype(row.words.size())), int(row.*method));
    return box;
}

// The catalogue's name of the choice a box holds.
template <typename Row, typename Method>
std::string_view chosenName(const QComboBox *box, const std::vector<Row> &rows, Method Row::*method)
{
    // Goes from the item's data back to the row and gives the row's name, which is what the form's
    // choose takes, not the words on the screen. If no row matches, the first one stands in, so
    // the catalogue must have at least one row.
    for (const Row &row : rows)
        if (int(row.*method) == box->currentData().toInt())
            return row.name;
    return rows.front().name;
}

// The catalogue's label has no colon of its own; the form's rows add it here.
QString labelOf(RotationSetting setting)
{
    const std::string_view label = rowOf(setting).label;
    return QString::fromUtf8(label.data(), qsizetype(label.size())) + ":";
}

// Capitalises the catalogue's wording for use at the start of a tooltip. It changes the first
// character in place, so the meaning must not be empty.
QString meaningOf(RotationSetting setting)
{
    const std::string_view meaning = rowOf(setting).meaning;
    QString text = QString::fromUtf8(meaning.data(), qsizetype(meaning.size()));
    text[0] = text[0].toUpper();
    return text;
}

// A string_view need not end in a null character, so its length is passed along with its start.
QString words(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QLabel *createTextLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(name);
    label->setTextFormat(Qt::PlainText); // what it says quotes the pasted labels: text, never markup
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The models belong to the window and not to the tab whose view shows them, so the show methods
// can fill them whichever tab is in front.
SolutionTableModel *createTableModel(QObject *owner, const char *name)
{
    auto *model = new SolutionTableModel(owner);
    model->setObjectName(name);
    return model;
}

QGroupBox *createCoefficientBox(QWidget *parent, const QString &title, const char *name)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    (new QHBoxLayout(box))->setSpacing(24);
    return box;
}

// Puts line ends between the lines but none after the last: two notes give "a\nb", and an empty
// list gives an empty string, which blanks the label it is set on.
QString joinedLines(const std::vector<std::string> &lines)
{
    QStringList joined;
    for (const std::string &line : lines)
        joined << QString::fromStdString(line);
    return joined.join('\n');
}

// The audit's fields name the published tables in its messages and its report.
constexpr std::string_view kPublishedPatternCaption = "Published pattern";
// Both captions serve in three places that should agree: the fields' accessible names, the names
// inputs() gives the form for its messages, and the headings handed to the saved report.
constexpr std::string_view kPublishedPhiCaption = "Published factor correlations";

// The marks of the audit: a convention that reproduces the table, a printed cell that the best
// one does not.
const QColor kReproducesColour(0xd4, 0xf0, 0xd4);
const QColor kDiffersColour(0xf8, 0xd0, 0xc8);

MatrixField *createTableField(QWidget *parent, const char *name, std::string_view caption)
{
    auto *field = new MatrixField(parent);
    field->setObjectName(name);
    field->setAccessibleName(words(caption));
    field->setLineWrapMode(QPlainTextEdit::NoWrap); // a matrix row stays on one line
    // A matrix as statistics programs print it, aligned with spaces, keeps its columns.
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return field;
}

} // namespace

// Builds the controls with their defaults first and connects their change signals last. Closing
// deletes the window, so a solution not handed over by then goes with it, and a run still going on
// loses its receiver.
CorrelationMatrixWnd::CorrelationMatrixWnd()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("From a Correlation Matrix");
    setObjectName("CorrelationMatrixWnd");

    // The inputs, at the left.
    auto *inputs = new QWidget(this);
    auto *heading = new QLabel("&Correlation matrix (whole or the lower triangle, with or without the variables' "
                               "names):",
                               inputs);
    heading->setWordWrap(true);
    m_correlations = createTableField(inputs, "CorrelationsFld", kCorrelationsCaption);
    // A label's mnemonic works through its buddy: without this line Alt+C would not lead to the
    // matrix field. The published tables and the redrawings below need theirs for the same reason.
    heading->setBuddy(m_correlations);

    m_observations = new QLineEdit(inputs);
    m_observations->setObjectName("ObservationsFld");
    m_observations->setAccessibleName("Number of observations");
    m_observations->setMaxLength(10);
    // This is a hint for on-screen keyboards and input methods, not a check. Other characters can
    // still be typed here and in the factors' field; the text goes to the form as it stands, and a
    // refusal comes back as a problem that showProblem leads to the field.
    m_observations->setInputMethodHints(Qt::ImhDigitsOnly);
    m_factors = new QLineEdit(inputs);
    m_factors->setObjectName("FactorsFld");
    m_factors->setAccessibleName(QString::fromStdString(factorCountName()));
    m_factors->setMaxLength(2);
    m_factors->setInputMethodHints(Qt::ImhDigitsOnly);

    m_extraction = createChoices(inputs, "ExtractionBox", extractionRows(), &ExtractionRow::method);
    m_rotation = createChoices(inputs, "RotationBox", rotationRows(), &RotationRow::method);

    const RotationSettings defaults;
    m_gamma = new SettingBox(inputs, RotationSetting::Gamma, defaults);
    m_gamma->setObjectName("GammaBox");
    m_epsilon = new SettingBox(inputs, RotationSetting::Epsilon, defaults);
    m_epsilon->setObjectName("EpsilonBox");
    m_power = new SettingBox(inputs, RotationSetting::PromaxPower, defaults);
    m_power->setObjectName("PowerBox");
    m_target = createChoices(inputs, "TargetBox", promaxTargetRows(), &PromaxTargetRow::target);
    m_kaiser = new QCheckBox(QString::fromUtf8(rowOf(RotationSetting::Kaiser).label), inputs);
    m_kaiser->setObjectName("KaiserBox");
    m_kaiser->setChecked(defaults.kaiser);
    m_starts = new QSpinBox(inputs);
    m_starts->setObjectName("StartsBox");
    m_starts->setRange(0, int(rowOf(RotationSetting::Starts).range.most));
    m_starts->setValue(defaults.starts);
    m_starts->setToolTip(meaningOf(RotationSetting::Starts) + ".");
    m_seed = new QLineEdit(QString::number(defaults.seed), inputs);
    m_seed->setObjectName("SeedBox");
    m_seed->setValidator(new SeedValidator(m_seed));
    m_seed->setToolTip(meaningOf(RotationSetting::Seed) + ": a whole number from 0 to " + QString::number(kMostSeed) + ".");
    m_secondOrder = createChoices(inputs, "SecondOrderBox", estimationRows(), &EstimationRow::method);

    // Kept as a member because showSettingsThatApply hides and shows its rows. It has no parent
    // yet; the inputs' layout takes it over further down.
    m_form = new QFormLayout;
    m_form->addRow("Number of &observations (N):", m_observations);
    // The shared name of the count has no mnemonic, as it also serves as the field's accessible
    // name, so the ampersand is put in for this label alone.
    m_form->addRow(QString::fromStdString(factorCountName()).replace("factors", "&factors") + ":", m_factors);
    m_form->addRow("E&xtraction:", m_extraction);
    m_form->addRow("&Rotation:", m_rotation);
    // The Kaiser check box carries its label itself, so its row gets an empty one. settingControls
    // reads the members, so every control in its list must exist before this loop.
    for (const auto &[setting, control] : settingControls())
        m_form->addRow(setting == RotationSetting::Kaiser ? QString() : labelOf(setting), control);
    m_form->addRow("Second-order &loadings:", m_secondOrder);

    m_suggest = new QPushButton("&Suggest the Number of Factors", inputs);
    m_suggest->setObjectName("SuggestBtn");
    connect(m_suggest, &QPushButton::clicked, this, &CorrelationMatrixWnd::suggestFactors);
    m_extract = new QPushButton("&Extract and Rotate", inputs);
    m_extract->setObjectName("ExtractBtn");
    connect(m_extract, &QPushButton::clicked, this, &CorrelationMatrixWnd::extractAndRotate);
    // Return in either count acts as a click on Extract and Rotate. It goes through click() and
    // does not call the method directly, because click() does nothing on a disabled button: Return
    // during a run cannot start a second one.
    for (QLineEdit *count : {m_observations, m_factors})
        connect(count, &QLineEdit::returnPressed, m_extract, &QPushButton::click);
    auto *check = new QPushButton("C&heck Against the Paper\u2026", inputs);
    check->setObjectName("CheckPaperBtn");
    check->setToolTip("Which of the common programs' conventions reproduces a published pattern (and Phi) "
                      "from this matrix.");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_suggest);
    buttons->addWidget(check);
    buttons->addStretch();
    buttons->addWidget(m_extract);

    m_busy = new QProgressBar(inputs);
    m_busy->setObjectName("BusyBar");
    m_busy->setRange(0, 0); // no measure of progress: it only moves
    m_busy->setTextVisible(false);
    m_busy->hide();
    m_status = createTextLabel(inputs, "Status");

    auto *inputsLayout = new QVBoxLayout(inputs);
    inputsLayout->setContentsMargins(0, 0, 0, 0);
    inputsLayout->addWidget(heading);
    inputsLayout->addWidget(m_correlations, 1);
    inputsLayout->addLayout(m_form);
    inputsLayout->addLayout(buttons);
    inputsLayout->addWidget(m_busy);
    inputsLayout->addWidget(m_status);

    // The results, at the right.
    m_results = new QTabWidget(this);
    m_results->setObjectName("ResultTabs");
    auto *solution = new QWidget(m_results);
    m_settingsText = createTextLabel(solution, "AnalysisSettings");
    m_pattern = createTableModel(this, "PatternTable");
    m_phi = createTableModel(this, "PhiTable");
    m_fit = createCoefficientBox(solution, "Fit", "Fit");
    m_search = createCoefficientBox(solution, "The rotation's search", "Search");
    m_secondOrderText = createTextLabel(solution, "SecondOrder");
    m_notes = createTextLabel(solution, "Notes");
    auto *solutionLayout = new QVBoxLayout(solution);
    solutionLayout->addWidget(m_settingsText);
    solutionLayout->addWidget(createSolutionTable(solution, m_pattern, "Pattern and communalities"), 3);
    solutionLayout->addWidget(new QLabel("Factor correlations (Phi):", solution));
    solutionLayout->addWidget(createSolutionTable(solution, m_phi, "Factor correlations"), 1);
    solutionLayout->addWidget(m_fit);
    solutionLayout->addWidget(m_search);
    solutionLayout->addWidget(m_secondOrderText);
    solutionLayout->addWidget(m_notes);
    // The order of the tabs matters: showAnalysis brings up index 0 and showFactorCount index 2. A
    // tab put in before these would send both to the wrong page; the audit's tab is reached by its
    // widget instead.
    m_results->addTab(solution, "Pattern");

    m_structure = createTableModel(this, "StructureTable");
    m_results->addTab(createSolutionTable(m_results, m_structure, "Structure"), "Structure");

    auto *factorCount = new QWidget(m_results);
    m_factorCount = createTableModel(this, "FactorCountTable");
    m_suggestions = createTextLabel(factorCount, "Suggestions");
    m_screePlot = new PictureView(factorCount);
    m_screePlot->setObjectName("ScreePlot");
    m_screePlot->setAccessibleName("Scree plot");
    auto *factorCountLayout = new QVBoxLayout(factorCount);
    factorCountLayout->addWidget(createSolutionTable(factorCount, m_factorCount, "Eigenvalues"), 1);
    factorCountLayout->addWidget(m_suggestions);
    factorCountLayout->addWidget(m_screePlot, 1);
    m_results->addTab(factorCount, "Number of Factors");

    m_auditTab = new QWidget(m_results);
    auto *auditInputs = new QWidget(m_auditTab);
    m_publishedPattern = createTableField(auditInputs, "PublishedPatternFld", kPublishedPatternCaption);
    m_publishedPhi = createTableField(auditInputs, "PublishedPhiFld", kPublishedPhiCaption);
    auto *patternHeading = new QLabel("Pu&blished pattern (as printed, with or without the names):", auditInputs);
    patternHeading->setBuddy(m_publishedPattern);
    auto *phiHeading = new QLabel("Published factor correlat&ions (optional):", auditInputs);
    phiHeading->setBuddy(m_publishedPhi);
    m_redrawings = new QSpinBox(auditInputs);
    m_redrawings->setObjectName("RedrawingsBox");
    m_redrawings->setRange(0, kMostPerturbations);
    m_redrawings->setValue(AuditRequest{}.perturbations);
    m_redrawings->setToolTip("How many times the matrix is redrawn within its printed rounding for the "
                             "intervals of the best convention's results; 0 for none.");
    auto *redrawingsLabel = new QLabel("Redrawi&ngs:", auditInputs);
    redrawingsLabel->setBuddy(m_redrawings);
    m_runAudit = new QPushButton("Chec&k", auditInputs);
    m_runAudit->setObjectName("RunAuditBtn");
    connect(m_runAudit, &QPushButton::clicked, this, &CorrelationMatrixWnd::checkAgainstThePaper);
    m_saveAudit = new QPushButton("Sa&ve Report\u2026", auditInputs);
    m_saveAudit->setObjectName("SaveAuditBtn");
    // Nothing to save until a check has succeeded. setBusy disables the button again for the
    // length of a run, and the end of the run enables it if m_audit holds a result.
    m_saveAudit->setEnabled(false);
    connect(m_saveAudit, &QPushButton::clicked, this, &CorrelationMatrixWnd::saveAuditReport);
    auto *auditFields = new QGridLayout;
    auditFields->addWidget(patternHeading, 0, 0);
    auditFields->addWidget(phiHeading, 0, 1);
    auditFields->addWidget(m_publishedPattern, 1, 0);
    auditFields->addWidget(m_publishedPhi, 1, 1);
    auditFields->setColumnStretch(0, 3);
    auditFields->setColumnStretch(1, 2);
    auto *auditButtons = new QHBoxLayout;
    auditButtons->addWidget(redrawingsLabel);
    auditButtons->addWidget(m_redrawings);
    auditButtons->addStretch();
    auditButtons->addWidget(m_runAudit);
    auditButtons->addWidget(m_saveAudit);
    auto *auditInputsLayout = new QVBoxLayout(auditInputs);
    auditInputsLayout->setContentsMargins(0, 0, 0, 0);
    auditInputsLayout->addLayout(auditFields, 1);
    auditInputsLayout->addLayout(auditButtons);

    auto *auditResults = new QWidget(m_auditTab);
    m_verdict = createTextLabel(auditResults, "Verdict");
    m_ranking = createTableModel(this, "RankingTable");
    m_printedPattern = createTableModel(this, "PrintedPatternTable");
    m_printedPhi = createTableModel(this, "PrintedPhiTable");
    // The view is kept beside its model because showAudit hides it when no published factor
    // correlations were given. The sensitivity view is kept for the same purpose, and the printed
    // pattern's view for scrolling.
    m_printedPhiView = createSolutionTable(auditResults, m_printedPhi, "Published factor correlations");
    m_sensitivity = createTableModel(this, "SensitivityTable");
    m_sensitivityView = createSolutionTable(auditResults, m_sensitivity, "Within the matrix's rounding");
    m_auditNotes = createTextLabel(auditResults, "AuditNotes");
    auto *printed = new QHBoxLayout;
    m_printedPatternView = createSolutionTable(auditResults, m_printedPattern, "Published pattern");
    printed->addWidget(m_printedPatternView, 3);
    printed->addWidget(m_printedPhiView, 2);
    auto *auditResultsLayout = new QVBoxLayout(auditResults);
    auditResultsLayout->setContentsMargins(0, 0, 0, 0);
    auditResultsLayout->addWidget(m_verdict);
    auditResultsLayout->addWidget(createSolutionTable(auditResults, m_ranking, "The conventions ranked"), 2);
    auditResultsLayout->addLayout(printed, 2);
    auditResultsLayout->addWidget(m_sensitivityView, 1);
    auditResultsLayout->addWidget(m_auditNotes);
    auto *auditSplitter = new QSplitter(Qt::Vertical, m_auditTab);
    auditSplitter->addWidget(auditInputs);
    auditSplitter->addWidget(auditResults);
    auditSplitter->setStretchFactor(0, 1);
    auditSplitter->setStretchFactor(1, 3);
    (new QVBoxLayout(m_auditTab))->addWidget(auditSplitter);
    m_results->addTab(m_auditTab, "Against the Paper");
    // This button among the inputs only opens the audit's tab and puts the cursor in its first
    // field. The check itself starts with the tab's own button, after the published table has been
    // pasted.
    connect(check, &QPushButton::clicked, this, [this] {
        m_results->setCurrentWidget(m_auditTab);
        m_publishedPattern->setFocus();
    });

    m_useReason = createTextLabel(this, "UseReason");
    m_use = new QPushButton("&Use These", this);
    m_use->setObjectName("UseTheseBtn");
    m_use->setToolTip("The pattern into the First-Order Pattern Matrix and the estimated loadings into the "
                      "Second-Order Loadings, with the counts.");
    m_use->setEnabled(false);
    connect(m_use, &QPushButton::clicked, this, &CorrelationMatrixWnd::useThese);
    auto *useRow = new QHBoxLayout;
    useRow->addWidget(m_useReason, 1);
    useRow->addWidget(m_use);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(inputs);
    splitter->addWidget(m_results);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(useRow);
    resize(1150, 760);
    m_correlations->setFocus();

    // Both ways of closing drop a solution that was not handed over with Use These, since the
    // window is deleted on close.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, &quitProgram);

    // An outcome belongs to the inputs it came from.
    connect(m_correlations, &QPlainTextEdit::textChanged, this, &CorrelationMatrixWnd::inputsChanged);
    // These connections come after the defaults are in place, so building the window counts as no
    // change of the inputs.
    for (QLineEdit *count : {m_observations, m_factors, m_seed})
        connect(count, &QLineEdit::textChanged, this, &CorrelationMatrixWnd::inputsChanged);
    for (QComboBox *choice : {m_extraction, m_rotation, m_target, m_secondOrder})
        connect(choice, &QComboBox::currentIndexChanged, this, &CorrelationMatrixWnd::inputsChanged);
    for (QDoubleSpinBox *setting : {m_gamma, m_epsilon, m_power})
        connect(setting, &QDoubleSpinBox::valueChanged, this, &CorrelationMatrixWnd::inputsChanged);
    connect(m_starts, &QSpinBox::valueChanged, this, &CorrelationMatrixWnd::inputsChanged);
    // Set once above, the starts change after only as the user chooses them.
    connect(m_starts, &QSpinBox::valueChanged, this, [this] { m_startsChosen = true; });
    connect(m_kaiser, &QCheckBox::toggled, this, &CorrelationMatrixWnd::inputsChanged);
    // The published tables belong to the audit alone: the solution stays usable.
    for (QPlainTextEdit *table : {m_publishedPattern, m_publishedPhi})
        connect(table, &QPlainTextEdit::textChanged, this, [this] { ++m_generation; });
    // Raises the counter without going through inputsChanged, so m_choice survives. The counter is
    // shared by the three kinds of run: a change here while an extraction is running has that
    // outcome left out as well.
    connect(m_redrawings, &QSpinBox::valueChanged, this, [this] { ++m_generation; });
    connect(m_rotation, &QComboBox::currentIndexChanged, this, &CorrelationMatrixWnd::showSettingsThatApply);
    showSettingsThatApply();
}

// The one list that pairs a setting with its control. The constructor takes the order of the
// form's rows from it, and showSettingsThatApply uses it to decide which rows to show, so a
// setting added here gets both.
std::vector<std::pair<RotationSetting, QWidget *>> CorrelationMatrixWnd::settingControls() const
{
    return {{RotationSetting::Gamma, m_gamma},   {RotationSetting::Epsilon, m_epsilon},
            {RotationSetting::PromaxPower, m_power}, {RotationSetting::PromaxTarget, m_target},
            {RotationSetting::Kaiser, m_kaiser}, {RotationSetting::Starts, m_starts},
            {RotationSetting::Seed, m_seed}};
}

// Shows the rows that the chosen rotation uses and hides the others with their labels. A hidden
// control keeps its value, and inputs() still passes it on, so going back to an earlier rotation
// finds the settings as they were left.
void CorrelationMatrixWnd::showSettingsThatApply()
{
    const auto method = RotationMethod(m_rotation->currentData().toInt());
    for (const auto &[setting, control] : settingControls())
        m_form->setRowVisible(control, applies(setting, method));
    // Only factors that correlate have a second-order factor.
    m_form->setRowVisible(m_secondOrder, rowOf(method).oblique);
}

// Copies everything a run needs out of the controls. It is called on the window's thread before
// the work starts, and the work then holds its own copy: widgets must not be read from another
// thread, and later typing cannot alter a computation under way.
AnalysisForm CorrelationMatrixWnd::inputs() const
{
    AnalysisForm form;
    form.correlations = m_correlations->toPlainText().toStdString();
    form.observations = m_observations->text().toStdString();
    form.factors = m_factors->text().toStdString();
    form.publishedPattern = m_publishedPattern->toPlainText().toStdString();
    form.publishedPhi = m_publishedPhi->toPlainText().toStdString();
    form.names = {.pattern = kPublishedPatternCaption,
                  .factorCorrelations = kPublishedPhiCaption,
                  .correlations = kCorrelationsCaption};
    // The controls hold only what the form takes: none of these is refused.
    form.choose(FormField::Extraction, chosenName(m_extraction, extractionRows(), &ExtractionRow::method));
    form.choose(FormField::Rotation, chosenName(m_rotation, rotationRows(), &RotationRow::method));
    form.choose(FormField::PromaxTarget, chosenName(m_target, promaxTargetRows(), &PromaxTargetRow::target));
    form.choose(FormField::SecondOrder, chosenName(m_secondOrder, estimationRows(), &EstimationRow::method));
    form.setNumber(FormField::Gamma, m_gamma->value());
    form.setNumber(FormField::Epsilon, m_epsilon->value());
    form.setNumber(FormField::PromaxPower, m_power->value());
    form.setKaiser(m_kaiser->isChecked());
    // The form hears of the starts only once the user has changed the box. Until then the number
    // on display is not passed as a choice, and the form goes by its own rule for starts that were
    // not set.
    if (m_startsChosen)
        form.setNumber(FormField::Starts, double(m_starts->value()));
    form.setSeed(m_seed->text().toStdString());
    form.setNumber(FormField::Redrawings, double(m_redrawings->value()));
    return form;
}

// The work returns a second function that shows the result, so the long part runs on the thread
// and the part that touches widgets on the window's. The matrix text travels with the outcome, so
// what useThese hands over is the text that was analysed.
void CorrelationMatrixWnd::extractAndRotate()
{
    runInBackground("Extracting and rotating\u2026", [this, form = inputs()]() -> std::function<void()> {
        auto outcome = form.analyse();
        return [this, outcome = std::move(outcome), text = form.correlations] { showAnalysis(outcome, text); };
    });
}

// Works as extractAndRotate does, but leaves m_choice alone: after a suggestion, a solution that
// stood before can still be used.
void CorrelationMatrixWnd::suggestFactors()
{
    runInBackground("Counting the factors\u2026", [this, form = inputs()]() -> std::function<void()> {
        auto outcome = form.suggest();
        return [this, outcome = std::move(outcome)] { showFactorCount(outcome); };
    });
}

// Bundles a successful result with the three texts it was computed from, for the report to quote
// later. A problem is passed on as it is.
void CorrelationMatrixWnd::checkAgainstThePaper()
{
    runInBackground("Checking every convention against the published table\u2026",
                    [this, form = inputs()]() -> std::function<void()> {
                        auto audited = form.audit();
                        std::variant<CalculationProblem, AuditShown> outcome;
                        if (auto *result = std::get_if<AuditResult>(&audited))
                            outcome = AuditShown{std::move(*result), form.correlations, form.publishedPattern,
                                                 form.publishedPhi};
                        else
                            outcome = std::get<CalculationProblem>(std::move(audited));
                        // The closure is mutable so that the outcome can be moved into showAudit
                        // and not copied. That empties it, so it can be run once only, which is
                        // how runInBackground uses it.
                        return [this, outcome = std::move(outcome)]() mutable { showAudit(std::move(outcome)); };
                    });
}

// Runs work on a thread and then, on the window's thread, the function that work returned. So work
// itself must not touch a widget; only the function it returns may. The finished signal is
// connected with the window as its receiver: it is delivered on the window's thread, and once the
// window is destroyed the handler no longer runs, so its captured pointer is not used after that.
void CorrelationMatrixWnd::runInBackground(const QString &doing, std::function<std::function<void()>()> work)
{
    setBusy(doing);
    // The thread owns what it computes until the window takes it: a window closed meanwhile leaves
    // the thread to finish and delete itself.
    auto show = std::make_shared<std::function<void()>>();
    // The thread writes show and failure before it finishes, and the window reads them only after
    // the finished signal, so the two never use them at the same time and need no lock.
    auto failure = std::make_shared<QString>();
    QThread *thread = makeBackgroundWork([work = std::move(work), show, failure] {
        // No exception may leave a thread's function, as that would end the program. Each one
        // becomes a text that the window shows afterwards. The handler for bad_alloc must stand
        // before the one for std::exception, its base class, or its own message would never be
        // used.
        try {
            *show = work();
        } catch (const std::bad_alloc &) {
            *failure = "This computer has too little memory for this calculation.";
        } catch (const std::exception &error) {
            *failure = QString::fromUtf8(error.what());
        } catch (...) {
            *failure = "An unexpected error stopped the computation.";
        }
    });
    // The counter's value is captured as it is now, when the run starts. If it is 7 here and an
    // edit makes it 8 before the end, the two differ and the outcome is left out. An exception is
    // reported in either case, since its test comes first.
    connect(thread, &QThread::finished, this, [this, show, failure, generation = m_generation] {
        m_busy->hide();
        m_status->clear();
        unsetCursor();
        for (QPushButton *button : {m_suggest, m_extract, m_runAudit})
            button->setEnabled(true);
        if (!failure->isEmpty()) {
            showMessage(this, *failure);
        } else if (generation != m_generation) {
            m_status->setText("The inputs changed while this ran, so its outcome was left out: press the button "
                              "again.");
        } else {
            runReportingFailures([&show] {
                (*show)();
                return true;
            });
        }
        // Comes last, because the function just run may have set or emptied m_choice and m_audit.
        // After a run that failed with an exception or was left out, both buttons go by what still
        // stands from before.
        m_use->setEnabled(m_choice.has_value());
        m_saveAudit->setEnabled(m_audit.has_value());
    });
    // Started only after the connection is made: a very short computation could otherwise finish
    // before anyone listens, and the window would stay busy.
    thread->start();
}

// Disabling the three run buttons keeps it to one computation at a time. The handler at the end of
// the run undoes all of this; Use These and Save Report come back only if there is something to
// use or save.
void CorrelationMatrixWnd::setBusy(const QString &doing)
{
    for (QPushButton *button : {m_suggest, m_extract, m_runAudit, m_use, m_saveAudit})
        button->setEnabled(false);
    m_busy->show();
    m_status->setText(doing);
    setCursor(Qt::BusyCursor);
}

// Raises the counter on every change, even with no solution, so that a run under way notices. Then
// it withdraws the solution: the tables stay on view, but they can no longer be handed over. The
// second and later edits end at the test, as m_choice is already empty. A finished check is kept,
// since it carries its own texts.
void CorrelationMatrixWnd::inputsChanged()
{
    ++m_generation;
    if (!m_choice)
        return;
    m_choice.reset();
    m_use->setEnabled(false);
    m_useReason->setText("The inputs have changed since this solution: Extract and Rotate again to use it.");
}

// Ends in one of three ways: a problem clears the solution's tab and shows a message; a solution
// without second-order loadings is shown but can't be used; one with them is shown and becomes
// m_choice.
void CorrelationMatrixWnd::showAnalysis(const std::variant<CalculationProblem, AnalysisResult> &outcome,
                                        const std::string &text)
{
    // Emptied before anything else, so that no way out of this method leaves the former solution
    // to be handed over beside newer tables.
    m_choice.reset();
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome)) {
        clearSolution();
        showProblem(*problem);
        return;
    }
    const AnalysisResult &result = std::get<AnalysisResult>(outcome);
    const FactorAnalysis &analysis = result.analysis;
    const AnalysisTables tables = TabulateAnalysis(analysis);
    m_settingsText->setText(QString::fromStdString(tables.sentence() + "."));
    m_pattern->setTable(tables.pattern);
    m_structure->setTable(tables.structure);
    m_phi->setTable(tables.phi);
    showCoefficients(m_fit, tables.fit);
    showCoefficients(m_search, tables.search);
    // A solution without figures of a search hides the box altogether and does not leave an empty
    // frame.
    m_search->setVisible(!tables.search.empty());
    m_notes->setText(joinedLines(tables.notes));
    m_results->setCurrentIndex(0);

    // The tables above stay on view, but m_choice remains empty, which keeps Use These disabled,
    // and the text beside the button says why.
    if (!result.calculation || !result.calculation->estimate) {
        m_secondOrderText->clear();
        m_useReason->setText(QString::fromStdString(result.noSecondOrder));
        return;
    }
    const CalculationResult &calculation = *result.calculation;
    const SecondOrderEstimate &estimate = *calculation.estimate;
    QStringList loadings;
    // Factors are counted from 1 on screen and from 0 in the vector: loadings shown as 0.81 and
    // 0.74 give "F1 0.81, F2 0.74".
    for (std::size_t j = 0; j < estimate.loadings.size(); ++j)
        loadings << QString("F%1 %2").arg(j + 1).arg(
            QString::fromStdString(SolutionCell::value(estimate.loadings[j]).shown()));
    m_secondOrderText->setText("Second-order loadings: " + loadings.join(", ") + ".\n"
                               + joinedLines(EstimateNotes(estimate)));
    // Takes the matrix and the estimate themselves and not their displayed, shortened figures, so
    // the receiver can write them out with every digit.
    m_choice = CorrelationAnalysisChoice{calculation.matrices.pattern, estimate, tables, text};
    // A hierarchical solution is not a condition for use: without one the choice still stands, and
    // the reason appears beside an enabled button. With one, the text is empty.
    m_useReason->setText(QString::fromStdString(calculation.solution ? std::string()
                                                                      : "No hierarchical solution: "
                                                                            + calculation.noSolutionReason + "."));
}

// Fills the tab for the number of factors and brings it to the front. On a problem it returns
// before touching the tab, so an earlier suggestion stays readable there.
void CorrelationMatrixWnd::showFactorCount(const std::variant<CalculationProblem, FactorCountResult> &outcome)
{
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome)) {
        showProblem(*problem);
        return;
    }
    const FactorCountSuggestion &suggestion = std::get<FactorCountResult>(outcome).suggestion;
    const FactorCountTables tables = TabulateFactorCount(suggestion);
    m_factorCount->setTable(tables.table);
    m_suggestions->setText(joinedLines(tables.suggestions));
    m_screePlot->setPicture(QByteArray::fromStdString(ScreePlotSvg(suggestion)));
    m_results->setCurrentIndex(2);
}

// Brings the audit's tab forward, drops the previous check and then either empties the tab or
// fills it anew. The outcome is taken by value so that its result can be moved into m_audit
// without a copy.
void CorrelationMatrixWnd::showAudit(std::variant<CalculationProblem, AuditShown> outcome)
{
    m_results->setCurrentWidget(m_auditTab);
    m_audit.reset();
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome)) {
        m_verdict->clear();
        for (SolutionTableModel *table : {m_ranking, m_printedPattern, m_printedPhi, m_sensitivity})
            table->setTable({});
        m_auditNotes->clear();
        showProblem(*problem);
        return;
    }
    // From here on the result is read through m_audit; the outcome has been moved from and must
    // not be used again.
    m_audit = std::get<AuditShown>(std::move(outcome));
    const AuditResult &result = m_audit->result;
    const AuditTables tables = TabulateAudit(result.audit, result.rowNames, result.sensitivity, &result.pattern,
                                             result.phi ? &*result.phi : nullptr);
    m_verdict->setText(QString::fromStdString(tables.verdict));
    m_ranking->setTable(tables.ranking);
    // Marks the whole row of a convention that reproduces the table. This relies on row r of the
    // ranking being candidate r, so the table must keep the order of the candidates.
    for (std::size_t r = 0; r < result.audit.candidates.size(); ++r)
        if (result.audit.candidates[r].reproduces())
            for (std::size_t j = 0; j < tables.ranking.columns.size(); ++j)
                m_ranking->markCell(int(r), int(j), kReproducesColour, "Reproduces the published table.");
    m_printedPattern->setTable(tables.printedPattern);
    m_printedPhi->setTable(tables.printedPhi);
    m_printedPhiView->setVisible(result.phi.has_value());
    // The first candidate is the one ranked best. The test also guards front(), which must not be
    // called on an empty list.
    if (!result.audit.candidates.empty()) {
        const std::vector<DifferingCell> &differing = result.audit.candidates.front().beyondRounding;
        // Each differing cell goes to the pattern or to the factor correlations by its phi flag.
        // Column 0 of both tables holds the row's name, so the columns shift by one: a difference
        // at row 2, column 0 is marked at row 2, column 1.
        for (const DifferingCell &cell : differing)
            (cell.phi ? m_printedPhi : m_printedPattern)
                ->markCell(int(cell.row), int(cell.column) + 1, kDiffersColour,
                           QString("The best convention gives %1.")
                               .arg(QString::fromStdString(formatFixed(cell.reproduced, 4))));
        // The first cell not reproduced in view, however long the pattern.
        const auto first = std::find_if(differing.begin(), differing.end(), [](const DifferingCell &cell) {
            return !cell.phi;
        });
        // Differences may lie in the factor correlations alone; the search then finds none in the
        // pattern, and its view stays where it is.
        if (first != differing.end())
            m_printedPatternView->scrollTo(m_printedPattern->index(int(first->row), int(first->column) + 1));
    }
    m_sensitivity->setTable(tables.sensitivity);
    m_sensitivityView->setVisible(!tables.sensitivity.rows.empty());
    m_auditNotes->setText(joinedLines(tables.notes));
}

// Writes the report from the texts kept in m_audit and not from the fields, which may have been
// edited since the check. The report therefore quotes the inputs its result came from.
void CorrelationMatrixWnd::saveAuditReport()
{
    if (!m_audit)
        return;
    QFileDialog dialog(this, "Save Report", "audit.html", "HTML files (*.html)");
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets one: "audit" is saved as "audit.html".
    dialog.setDefaultSuffix("html");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // If no factor correlations were given, their caption is passed empty along with their text.
    const std::string report = FormatAuditReport(
        {kCorrelationsCaption, m_audit->correlations, kPublishedPatternCaption, m_audit->pattern,
         m_audit->phi.empty() ? std::string_view() : kPublishedPhiCaption, m_audit->phi, m_audit->result});
    saveFile(this, dialog.selectedFiles().constFirst(), QByteArray::fromStdString(report));
}

// Empties the tab of the solution and the structure's table but not m_choice, which showAnalysis
// has reset before calling this. The tabs for the number of factors and for the audit keep their
// contents.
void CorrelationMatrixWnd::clearSolution()
{
    m_settingsText->clear();
    for (SolutionTableModel *table : {m_pattern, m_structure, m_phi})
        table->setTable({});
    showCoefficients(m_fit, {});
    showCoefficients(m_search, {});
    m_secondOrderText->clear();
    m_notes->clear();
    m_useReason->clear();
}

// Shows the message, then leads the user to the input at fault: a field takes the focus and, where
// the mistake has a place in a matrix, that place is selected. It is the common end for problems
// from all three kinds of run.
void CorrelationMatrixWnd::showProblem(const CalculationProblem &problem)
{
    // The only pattern this window reads is the published one: the calculator's fixed words for an
    // empty pattern would name the calculator's own field, so the mistake speaks for itself, as on
    // the page.
    const std::string message = problem.mistake.kind == Mistake::Kind::NoPatternData
        ? problem.mistake.shown()
        : calculatorMessage(problem, CalculatorWording::Window);
    showMessage(this, QString::fromStdString(message));
    switch (problem.input) {
    case CalculationInput::Correlations:
        m_correlations->setFocus();
        // The span counts bytes of the UTF-8 text that inputs() handed over, not characters: in "é
        // 1" the digit is at byte 3 but at character 2. Hence selectBytes and not a cursor
        // position taken straight from the span.
        if (const auto span = problem.mistake.span)
            m_correlations->selectBytes(span->offset, span->length);
        break;
    case CalculationInput::Pattern:
    case CalculationInput::FactorCorrelations: {
        MatrixField *table = problem.input == CalculationInput::Pattern ? m_publishedPattern : m_publishedPhi;
        // The tab comes forward first, because a field on a hidden page cannot take the focus. The
        // redrawings below need the same order.
        m_results->setCurrentWidget(m_auditTab);
        table->setFocus();
        if (const auto span = problem.mistake.span)
            table->selectBytes(span->offset, span->length);
        break;
    }
    case CalculationInput::Observations:
        m_observations->setFocus();
        m_observations->selectAll();
        break;
    case CalculationInput::FactorCount:
        m_factors->setFocus();
        m_factors->selectAll();
        break;
    case CalculationInput::Starts:
        m_starts->setFocus();
        m_starts->selectAll();
        break;
    case CalculationInput::Redrawings:
        m_results->setCurrentWidget(m_auditTab);
        m_redrawings->setFocus();
        m_redrawings->selectAll();
        break;
    // Other inputs have no field here to lead to, so the message is all there is.
    default:
        break;
    }
}

// Hands the solution to whoever is connected and closes the window. The signal must come first: it
// passes a reference to this window's own m_choice, and closing has the window deleted. A receiver
// that needs the choice for longer has to copy it.
void CorrelationMatrixWnd::useThese()
{
    if (!m_choice)
        return;
    emit analysisChosen(*m_choice);
    close();
}
