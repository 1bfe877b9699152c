#include "calc/render/calculator_words.h"

namespace {

std::string range(CountRange counts)
{
    return std::to_string(counts.least) + "-" + std::to_string(counts.most);
}

} // namespace

std::string variableCountName()
{
    return "Number of variables (" + range(kVariableRange) + ")";
}

std::string factorCountName()
{
    return "Number of first-order factors (" + range(kFactorRange) + ")";
}

std::string calculatorMessage(const CalculationProblem &problem, CalculatorWording wording)
{
    switch (problem.mistake.kind) {
    case Mistake::Kind::VariablesOutOfRange:
        return "Variables must range from " + range(kVariableRange);
    case Mistake::Kind::FactorsOutOfRange:
        return "Factors must range from " + range(kFactorRange);
    case Mistake::Kind::NoPatternData:
        return "No data in First-Order Pattern matrix field";
    case Mistake::Kind::NoLoadingsData:
        return wording == CalculatorWording::Window ? "No data in Second-Order Pattern matrix field"
                                                    : "No data in " + std::string(kLoadingsCaption) + " field";
    case Mistake::Kind::NoFactorCorrelationsData:
        return "No data in " + std::string(kFactorCorrelationsCaption) + " field";
    case Mistake::Kind::NoCorrelationsData:
        return "No data in " + std::string(kCorrelationsCaption) + " field";
    default:
        return problem.mistake.shown();
    }
}

std::string factorCountNeededMessage(CalculatorWording wording)
{
    return "Enter the number of first-order factors (" + range(kFactorRange) + ")"
        + (wording == CalculatorWording::Window ? " in the calculator first." : " first.");
}
