#pragma once

#include "calc/solve/calculation.h"

#include <string>
#include <string_view>

// The calculator's words for its fields and for what stops a calculation, as its window shows
// them and as the page, which has the same fields, shows them too.

// The captions of the matrix fields, which also name them in messages, notes and the report.
inline constexpr std::string_view kPatternCaption = "First-Order Pattern Matrix";
inline constexpr std::string_view kLoadingsCaption = "Second-Order Loadings";
inline constexpr std::string_view kFactorCorrelationsCaption = "Factor Correlations";
inline constexpr std::string_view kCorrelationsCaption = "Correlation Matrix";

// The count fields' names, with their ranges: "Number of variables (4-99)".
std::string variableCountName();
std::string factorCountName();

enum class CalculatorWording {
    // The calculator window's fixed messages, word for word.
    Window,
    // The same, but naming the loadings' field by its label, "Second-Order Loadings", where the
    // window's fixed message speaks of a "Second-Order Pattern matrix field".
    Page,
};

// The message that stops a calculation: the calculator's fixed words for a count out of range
// and an empty field; the mistake's own words, after its field's name, for anything else.
std::string calculatorMessage(const CalculationProblem &problem, CalculatorWording wording);

// Where the loadings are to be estimated from the factor correlations before the calculator's
// count of factors is valid: what to do first.
std::string factorCountNeededMessage(CalculatorWording wording);
