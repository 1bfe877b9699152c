#pragma once

#include "calc/solve/factor_correlations.h"

#include <QWidget>

#include <optional>

class MatrixField;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// Loadings from what papers print: the first-order factors' correlations Phi are pasted, the
// loadings of one second-order factor estimated (minres or maximum likelihood) and shown with the
// fit and any note, and Use These Loadings hands them on, every digit, and closes the window.
// The count of factors is the calculator's.
class FactorCorrelationsWnd : public QWidget {
    Q_OBJECT

public:
    FactorCorrelationsWnd();

    // Reads Phi for the calculator's count of factors and estimates the loadings; a mistake is
    // shown in a message box, its stretch selected in the text.
    void estimate();

signals:
    // The loadings as the loadings' field takes them (one per line), and what the solution's
    // notes should say of them.
    void loadingsChosen(const QString &loadings, const QStringList &notes);

private:
    void useLoadings();
    void showMistake(const Mistake &mistake);

    MatrixField *m_phi = nullptr;
    QComboBox *m_method = nullptr;
    QPlainTextEdit *m_result = nullptr;
    QPushButton *m_use = nullptr;
    std::optional<SecondOrderEstimate> m_estimate;
};
