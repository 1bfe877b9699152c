#include "windows/factor_correlations_wnd.h"

#include "calc/render/calculator_words.h"
#include "calc/text/number_format.h"
#include "windows/matrix_field.h"
#include "windows/message_box.h"
#include "windows/window_instances.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

FactorCorrelationsWnd::FactorCorrelationsWnd()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Loadings from Factor Correlations");
    setObjectName("FactorCorrelationsWnd");

    auto *heading = new QLabel("Correlations of the first-order factors (F \u00D7 F, whole or the lower triangle):", this);
    m_phi = new MatrixField(this);
    m_phi->setObjectName("PhiFld");
    m_phi->setAccessibleName(QString::fromUtf8(kFactorCorrelationsCaption.data(), qsizetype(kFactorCorrelationsCaption.size())));
    heading->setBuddy(m_phi);

    m_method = new QComboBox(this);
    m_method->setObjectName("MethodBox");
    for (const EstimationRow &row : estimationRows())
        m_method->addItem(QString::fromUtf8(row.words.data(), qsizetype(row.words.size())), int(row.method));
    auto *estimateButton = new QPushButton("&Estimate", this);
    estimateButton->setObjectName("EstimateBtn");
    estimateButton->setDefault(true);
    connect(estimateButton, &QPushButton::clicked, this, &FactorCorrelationsWnd::estimate);
    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel("Method:", this));
    methodRow->addWidget(m_method);
    methodRow->addStretch();
    methodRow->addWidget(estimateButton);

    m_result = new QPlainTextEdit(this);
    m_result->setObjectName("EstimateFld");
    m_result->setAccessibleName("Estimated loadings");
    m_result->setReadOnly(true);

    m_use = new QPushButton("&Use These Loadings", this);
    m_use->setObjectName("UseLoadingsBtn");
    m_use->setEnabled(false);
    connect(m_use, &QPushButton::clicked, this, &FactorCorrelationsWnd::useLoadings);
    auto *useRow = new QHBoxLayout;
    useRow->addStretch();
    useRow->addWidget(m_use);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_phi, 3);
    layout->addLayout(methodRow);
    layout->addWidget(m_result, 2);
    layout->addLayout(useRow);
    resize(560, 520);
    m_phi->setFocus();

    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, &quitProgram);
    // An estimate belongs to the text it came from.
    connect(m_phi, &QPlainTextEdit::textChanged, this, [this] {
        m_estimate.reset();
        m_use->setEnabled(false);
    });
}

void FactorCorrelationsWnd::setFactorCount(std::function<QString()> factorCount)
{
    m_factorCount = std::move(factorCount);
}

void FactorCorrelationsWnd::estimate()
{
    m_estimate.reset();
    m_use->setEnabled(false);
    m_result->clear();
    const std::string factors = m_factorCount ? m_factorCount().toStdString() : std::string();
    const std::string phi = m_phi->toPlainText().toStdString();
    const auto method = EstimationMethod(m_method->currentData().toInt());
    const auto estimated = EstimateLoadings(factors, CountReading::Truncating, {phi, method}, kFactorCorrelationsCaption);
    if (const auto *problem = std::get_if<CalculationProblem>(&estimated)) {
        showProblem(*problem);
        return;
    }
    m_estimate = std::get<SecondOrderEstimate>(estimated);
    QString text = "Loadings (" + QString::fromStdString(methodName(method)) + "):\n";
    for (std::size_t i = 0; i < m_estimate->loadings.size(); ++i)
        text += QString("F%1  %2\n").arg(i + 1).arg(QString::fromStdString(formatMatrixValue(m_estimate->loadings[i])));
    text += "\nFit: the root mean square of the residuals is "
        + QString::fromStdString(formatMatrixValue(m_estimate->rootMeanSquareResidual)) + ", the largest residual "
        + QString::fromStdString(formatMatrixValue(m_estimate->largestResidual))
        + QString(" (factors %1 and %2).\n").arg(m_estimate->largestPair[0] + 1).arg(m_estimate->largestPair[1] + 1);
    for (const std::string &note : m_estimate->notes)
        text += "\n" + QString::fromStdString(note);
    m_result->setPlainText(text);
    m_use->setEnabled(true);
}

void FactorCorrelationsWnd::showProblem(const CalculationProblem &problem)
{
    if (problem.input == CalculationInput::FactorCount) {
        showMessage(this, QString::fromStdString(factorCountNeededMessage(CalculatorWording::Window)));
        return;
    }
    showMessage(this, QString::fromStdString(calculatorMessage(problem, CalculatorWording::Window)));
    m_phi->setFocus();
    if (problem.mistake.span)
        m_phi->selectBytes(problem.mistake.span->offset, problem.mistake.span->length);
}

void FactorCorrelationsWnd::useLoadings()
{
    if (!m_estimate)
        return;
    emit loadingsChosen(*m_estimate);
    close();
}
