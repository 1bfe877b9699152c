#include "windows/correlation_matrix_wnd.h"

#include "calc/render/calculator_words.h"
#include "calc/render/diagrams.h"
#include "calc/solve/analysis_tables.h"
#include "windows/failure_report.h"
#include "windows/matrix_field.h"
#include "windows/message_box.h"
#include "windows/picture_view.h"
#include "windows/solution_table_model.h"
#include "windows/solution_views.h"
#include "windows/window_instances.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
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
#include <QThread>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace {

// A setting's number as a person writes it ("0.01", not "0.010000"); typed with as many decimals
// as the box keeps.
class SettingBox : public QDoubleSpinBox {
public:
    SettingBox(QWidget *parent, SettingRange range, int decimals, double step, double value) : QDoubleSpinBox(parent)
    {
        setDecimals(decimals);
        setRange(range.least, range.most);
        setSingleStep(step);
        setValue(value);
    }

protected:
    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', decimals());
        const QString point = locale().decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        return text;
    }
};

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

QGroupBox *createCoefficientBox(QWidget *parent, const QString &title, const char *name)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    (new QHBoxLayout(box))->setSpacing(24);
    return box;
}

QString joinedLines(const std::vector<std::string> &lines)
{
    QStringList joined;
    for (const std::string &line : lines)
        joined << QString::fromStdString(line);
    return joined.join('\n');
}

} // namespace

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
    m_correlations = new MatrixField(inputs);
    m_correlations->setObjectName("CorrelationsFld");
    m_correlations->setAccessibleName(words(kCorrelationsCaption));
    m_correlations->setLineWrapMode(QPlainTextEdit::NoWrap); // a matrix row stays on one line
    // A matrix as statistics programs print it, aligned with spaces, keeps its columns.
    m_correlations->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    heading->setBuddy(m_correlations);

    m_observations = new QLineEdit(inputs);
    m_observations->setObjectName("ObservationsFld");
    m_observations->setAccessibleName("Number of observations");
    m_observations->setMaxLength(10);
    m_observations->setInputMethodHints(Qt::ImhDigitsOnly);
    m_factors = new QLineEdit(inputs);
    m_factors->setObjectName("FactorsFld");
    m_factors->setAccessibleName(QString::fromStdString(factorCountName()));
    m_factors->setMaxLength(2);
    m_factors->setInputMethodHints(Qt::ImhDigitsOnly);

    m_extraction = new QComboBox(inputs);
    m_extraction->setObjectName("ExtractionBox");
    m_extraction->addItem("minres (least squares)", int(ExtractionMethod::MinimumResidual));
    m_extraction->addItem("maximum likelihood", int(ExtractionMethod::MaximumLikelihood));
    m_extraction->addItem("principal axes", int(ExtractionMethod::PrincipalAxes));
    m_rotation = new QComboBox(inputs);
    m_rotation->setObjectName("RotationBox");
    for (RotationMethod method : {RotationMethod::Oblimin, RotationMethod::Quartimin, RotationMethod::Geomin,
                                  RotationMethod::Promax, RotationMethod::Varimax, RotationMethod::None})
        m_rotation->addItem(QString::fromStdString(rotationName(method)), int(method));

    const RotationSettings defaults;
    m_gamma = new SettingBox(inputs, kGammaRange, 3, 0.1, defaults.gamma);
    m_gamma->setObjectName("GammaBox");
    m_epsilon = new SettingBox(inputs, kEpsilonRange, 6, 0.005, defaults.epsilon);
    m_epsilon->setObjectName("EpsilonBox");
    m_power = new SettingBox(inputs, kPromaxPowerRange, 2, 1, defaults.promaxPower);
    m_power->setObjectName("PowerBox");
    m_target = new QComboBox(inputs);
    m_target->setObjectName("TargetBox");
    m_target->addItem("raw varimax loadings (R's promax)", int(PromaxTarget::Raw));
    m_target->addItem("rows normalised (psych, SPSS)", int(PromaxTarget::Normalized));
    m_kaiser = new QCheckBox("Kaiser normalisation of the rows", inputs);
    m_kaiser->setObjectName("KaiserBox");
    m_kaiser->setChecked(defaults.kaiser);
    m_starts = new QSpinBox(inputs);
    m_starts->setObjectName("StartsBox");
    m_starts->setRange(0, kMostStarts);
    m_starts->setValue(defaults.starts);
    m_starts->setToolTip("Random starts of the rotation besides the identity.");
    m_seed = new QSpinBox(inputs);
    m_seed->setObjectName("SeedBox");
    m_seed->setRange(0, std::numeric_limits<int>::max());
    m_seed->setValue(int(defaults.seed));
    m_seed->setToolTip("The seed of the random starts and of parallel analysis's simulations.");
    m_secondOrder = new QComboBox(inputs);
    m_secondOrder->setObjectName("SecondOrderBox");
    m_secondOrder->addItem("minres (least squares)", int(EstimationMethod::MinimumResidual));
    m_secondOrder->addItem("maximum likelihood", int(EstimationMethod::MaximumLikelihood));

    m_form = new QFormLayout;
    m_form->addRow("Number of &observations (N):", m_observations);
    m_form->addRow(QString::fromStdString(factorCountName()).replace("factors", "&factors") + ":", m_factors);
    m_form->addRow("E&xtraction:", m_extraction);
    m_form->addRow("&Rotation:", m_rotation);
    m_form->addRow("&Gamma:", m_gamma);
    m_form->addRow("E&psilon:", m_epsilon);
    m_form->addRow("Po&wer:", m_power);
    m_form->addRow("&Target:", m_target);
    m_form->addRow(QString(), m_kaiser);
    m_form->addRow("Random st&arts:", m_starts);
    m_form->addRow("See&d:", m_seed);
    m_form->addRow("Second-order &loadings:", m_secondOrder);

    m_suggest = new QPushButton("&Suggest the Number of Factors", inputs);
    m_suggest->setObjectName("SuggestBtn");
    connect(m_suggest, &QPushButton::clicked, this, &CorrelationMatrixWnd::suggestFactors);
    m_extract = new QPushButton("&Extract and Rotate", inputs);
    m_extract->setObjectName("ExtractBtn");
    connect(m_extract, &QPushButton::clicked, this, &CorrelationMatrixWnd::extractAndRotate);
    for (QLineEdit *count : {m_observations, m_factors})
        connect(count, &QLineEdit::returnPressed, m_extract, &QPushButton::click);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_suggest);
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
    m_pattern = new SolutionTableModel(this);
    m_pattern->setObjectName("PatternTable");
    m_phi = new SolutionTableModel(this);
    m_phi->setObjectName("PhiTable");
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
    m_results->addTab(solution, "Pattern");

    m_structure = new SolutionTableModel(this);
    m_structure->setObjectName("StructureTable");
    m_results->addTab(createSolutionTable(m_results, m_structure, "Structure"), "Structure");

    auto *factorCount = new QWidget(m_results);
    m_factorCount = new SolutionTableModel(this);
    m_factorCount->setObjectName("FactorCountTable");
    m_suggestions = createTextLabel(factorCount, "Suggestions");
    m_screePlot = new PictureView(factorCount);
    m_screePlot->setObjectName("ScreePlot");
    m_screePlot->setAccessibleName("Scree plot");
    auto *factorCountLayout = new QVBoxLayout(factorCount);
    factorCountLayout->addWidget(createSolutionTable(factorCount, m_factorCount, "Eigenvalues"), 1);
    factorCountLayout->addWidget(m_suggestions);
    factorCountLayout->addWidget(m_screePlot, 1);
    m_results->addTab(factorCount, "Number of Factors");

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

    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, &quitProgram);

    // An outcome belongs to the inputs it came from.
    connect(m_correlations, &QPlainTextEdit::textChanged, this, &CorrelationMatrixWnd::inputsChanged);
    for (QLineEdit *count : {m_observations, m_factors})
        connect(count, &QLineEdit::textChanged, this, &CorrelationMatrixWnd::inputsChanged);
    for (QComboBox *choice : {m_extraction, m_rotation, m_target, m_secondOrder})
        connect(choice, &QComboBox::currentIndexChanged, this, &CorrelationMatrixWnd::inputsChanged);
    for (QDoubleSpinBox *setting : {m_gamma, m_epsilon, m_power})
        connect(setting, &QDoubleSpinBox::valueChanged, this, &CorrelationMatrixWnd::inputsChanged);
    for (QSpinBox *setting : {m_starts, m_seed})
        connect(setting, &QSpinBox::valueChanged, this, &CorrelationMatrixWnd::inputsChanged);
    connect(m_kaiser, &QCheckBox::toggled, this, &CorrelationMatrixWnd::inputsChanged);
    connect(m_rotation, &QComboBox::currentIndexChanged, this, &CorrelationMatrixWnd::showSettingsThatApply);
    showSettingsThatApply();
}

void CorrelationMatrixWnd::showSettingsThatApply()
{
    const auto method = RotationMethod(m_rotation->currentData().toInt());
    const bool rotated = method != RotationMethod::None;
    m_form->setRowVisible(m_gamma, method == RotationMethod::Oblimin);
    m_form->setRowVisible(m_epsilon, method == RotationMethod::Geomin);
    m_form->setRowVisible(m_power, method == RotationMethod::Promax);
    m_form->setRowVisible(m_target, method == RotationMethod::Promax);
    // Promax starts from varimax, which searches as the others do.
    m_form->setRowVisible(m_kaiser, rotated);
    m_form->setRowVisible(m_starts, rotated);
    m_form->setRowVisible(m_seed, rotated);
    // Only factors that correlate have a second-order factor.
    m_form->setRowVisible(m_secondOrder, !isOrthogonal(method));
}

CorrelationMatrixWnd::Inputs CorrelationMatrixWnd::inputs() const
{
    Inputs given{m_correlations->toPlainText().toStdString(), m_observations->text().toStdString(),
                 m_factors->text().toStdString(), {}};
    CorrelationsRequest &settings = given.settings;
    settings.extraction = ExtractionMethod(m_extraction->currentData().toInt());
    settings.rotation.method = RotationMethod(m_rotation->currentData().toInt());
    settings.rotation.gamma = m_gamma->value();
    settings.rotation.epsilon = m_epsilon->value();
    settings.rotation.promaxPower = m_power->value();
    settings.rotation.promaxTarget = PromaxTarget(m_target->currentData().toInt());
    settings.rotation.kaiser = m_kaiser->isChecked();
    settings.rotation.starts = m_starts->value();
    settings.rotation.seed = std::uint64_t(m_seed->value());
    settings.secondOrderMethod = EstimationMethod(m_secondOrder->currentData().toInt());
    return given;
}

std::pair<CalculationRequest, CorrelationsRequest> CorrelationMatrixWnd::Inputs::requests() const
{
    CalculationRequest request{.factors = factors,
                               .countReading = CountReading::Digits,
                               .names = {.correlations = kCorrelationsCaption}};
    CorrelationsRequest analysis = settings;
    analysis.text = correlations;
    analysis.observations = observations;
    return {request, analysis};
}

void CorrelationMatrixWnd::extractAndRotate()
{
    runInBackground("Extracting and rotating\u2026", [this, given = inputs()]() -> std::function<void()> {
        const auto [request, correlations] = given.requests();
        auto outcome = AnalyseCorrelations(request, correlations);
        return [this, outcome = std::move(outcome), text = given.correlations] { showAnalysis(outcome, text); };
    });
}

void CorrelationMatrixWnd::suggestFactors()
{
    runInBackground("Counting the factors\u2026", [this, given = inputs()]() -> std::function<void()> {
        const auto [request, correlations] = given.requests();
        auto outcome = SuggestFactors(request, correlations, ParallelSettings{.seed = given.settings.rotation.seed});
        return [this, outcome = std::move(outcome)] { showFactorCount(outcome); };
    });
}

void CorrelationMatrixWnd::runInBackground(const QString &doing, std::function<std::function<void()>()> work)
{
    setBusy(doing);
    // The thread owns what it computes until the window takes it: a window closed meanwhile leaves
    // the thread to finish and delete itself.
    auto show = std::make_shared<std::function<void()>>();
    auto failure = std::make_shared<QString>();
    QThread *thread = QThread::create([work = std::move(work), show, failure] {
        try {
            *show = work();
        } catch (const std::exception &error) {
            *failure = QString::fromUtf8(error.what());
        } catch (...) {
            *failure = "An unexpected error stopped the computation.";
        }
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, show, failure, generation = m_generation] {
        m_busy->hide();
        m_status->clear();
        unsetCursor();
        m_suggest->setEnabled(true);
        m_extract->setEnabled(true);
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
        m_use->setEnabled(m_choice.has_value());
    });
    thread->start();
}

void CorrelationMatrixWnd::setBusy(const QString &doing)
{
    m_suggest->setEnabled(false);
    m_extract->setEnabled(false);
    m_use->setEnabled(false);
    m_busy->show();
    m_status->setText(doing);
    setCursor(Qt::BusyCursor);
}

void CorrelationMatrixWnd::inputsChanged()
{
    ++m_generation;
    if (!m_choice)
        return;
    m_choice.reset();
    m_use->setEnabled(false);
    m_useReason->setText("The inputs have changed since this solution: Extract and Rotate again to use it.");
}

void CorrelationMatrixWnd::showAnalysis(const std::variant<CalculationProblem, AnalysisResult> &outcome,
                                        const std::string &text)
{
    m_choice.reset();
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome)) {
        clearSolution();
        showProblem(*problem);
        return;
    }
    const AnalysisResult &result = std::get<AnalysisResult>(outcome);
    const FactorAnalysis &analysis = result.analysis;
    const AnalysisTables tables = TabulateAnalysis(analysis);
    const auto &observations = analysis.settings.observations;
    m_settingsText->setText(QString("%1 variables, %2 factors%3: %4.")
                                .arg(analysis.correlations.variables())
                                .arg(analysis.settings.factors)
                                .arg(observations ? QString(", %1 observations").arg(*observations) : QString())
                                .arg(QString::fromStdString(tables.settings)));
    m_pattern->setTable(tables.pattern);
    m_structure->setTable(tables.structure);
    m_phi->setTable(tables.phi);
    showCoefficients(m_fit, tables.fit);
    showCoefficients(m_search, tables.search);
    m_search->setVisible(!tables.search.empty());
    m_notes->setText(joinedLines(tables.notes));
    m_results->setCurrentIndex(0);

    if (!result.calculation || !result.calculation->estimate) {
        m_secondOrderText->clear();
        m_useReason->setText(QString::fromStdString(result.noSecondOrder));
        return;
    }
    const CalculationResult &calculation = *result.calculation;
    const SecondOrderEstimate &estimate = *calculation.estimate;
    QStringList loadings;
    for (std::size_t j = 0; j < estimate.loadings.size(); ++j)
        loadings << QString("F%1 %2").arg(j + 1).arg(
            QString::fromStdString(SolutionCell::value(estimate.loadings[j]).shown()));
    m_secondOrderText->setText("Second-order loadings: " + loadings.join(", ") + ".\n"
                               + joinedLines(EstimateNotes(estimate)));
    m_choice = CorrelationAnalysisChoice{calculation.matrices.pattern, estimate, analysis, text};
    m_useReason->setText(QString::fromStdString(calculation.solution ? std::string()
                                                                      : "No hierarchical solution: "
                                                                            + calculation.noSolutionReason + "."));
}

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

void CorrelationMatrixWnd::showProblem(const CalculationProblem &problem)
{
    showMessage(this, QString::fromStdString(calculatorMessage(problem, CalculatorWording::Window)));
    switch (problem.input) {
    case CalculationInput::Correlations:
        m_correlations->setFocus();
        if (const auto span = problem.mistake.span)
            m_correlations->selectBytes(span->offset, span->length);
        break;
    case CalculationInput::Observations:
        m_observations->setFocus();
        m_observations->selectAll();
        break;
    case CalculationInput::FactorCount:
        m_factors->setFocus();
        m_factors->selectAll();
        break;
    default:
        break;
    }
}

void CorrelationMatrixWnd::useThese()
{
    if (!m_choice)
        return;
    emit analysisChosen(*m_choice);
    close();
}
