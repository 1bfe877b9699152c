#pragma once

#include "calc/solve/calculation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The analysis of a correlation matrix as every front end asks for it: the form between the
// controls (the window's, the page's, varnex-calc's options) and the calculation. It takes each
// input as the user gave it, checks every setting against the catalogue (calc/analysis/methods.h:
// the names, the ranges, which settings apply to the rotation chosen) and owns the rules about
// them, such as how many random starts an audit makes; so that the three front ends, which only
// map their controls to it, take and refuse the same inputs alike.

// A field of the form, as each front end has a control or an option for it.
enum class FormField {
    Extraction,
    Rotation,
    SecondOrder, // the estimate of the second-order loadings
    Gamma,
    Epsilon,
    PromaxPower,
    PromaxTarget,
    Kaiser,
    Starts,
    Seed,
    Redrawings, // of an audit
};

// A value the form did not take: for which field, and whether it was out of the field's range (or
// else no value of its kind: no number, no name of the catalogue). The form keeps what it had.
struct FormRefusal {
    FormField field;
    bool outOfRange = false;
};

// What a field takes, in words that follow "takes" or "must be": "a number from -100 to 1", "a
// whole number from 0 to 100000", "minres, ml or paf".
std::string fieldTakes(FormField field);
// The catalogue's setting behind a field, where there is one.
std::optional<RotationSetting> settingOf(FormField field);
// A number field's range (Gamma, Epsilon, PromaxPower, Starts, Redrawings), none for another.
std::optional<SettingRange> numberRange(FormField field);

// The form's settings before any is given: as the catalogue's defaults.
class AnalysisForm {
public:
    // The texts as given; each may be empty. The names are how the user knows them in messages.
    std::string correlations;
    std::string observations;
    std::string factors;
    std::string variables; // where given, the matrix's own number must be this
    std::string publishedPattern;
    std::string publishedPhi;
    InputNames names{};
    bool hierarchicalSolution = true; // of the analysis's pattern and estimate

    // A choice by its name in the catalogue (Extraction, Rotation, SecondOrder, PromaxTarget).
    std::optional<FormRefusal> choose(FormField field, std::string_view name);
    // A number (Gamma, Epsilon, PromaxPower, Starts, Redrawings), from a number field or as typed.
    std::optional<FormRefusal> setNumber(FormField field, double value);
    std::optional<FormRefusal> setNumber(FormField field, std::string_view text);
    std::optional<FormRefusal> setSeed(std::string_view text);
    void setKaiser(bool kaiser);

    // Whether the field changes what the rotation chosen gives (the extraction and the second-order
    // estimate always do; the redrawings only in an audit).
    bool applies(FormField field) const;

    // The settings of each run. An audit tries every rotation itself, and makes kAuditStarts random
    // starts in each of its searches unless the user chose a number of starts.
    CorrelationsRequest analysisSettings() const;
    CorrelationsRequest auditSettings() const;
    ParallelSettings parallelSettings() const;

    std::variant<CalculationProblem, AnalysisResult> analyse() const;
    std::variant<CalculationProblem, FactorCountResult> suggest() const;
    std::variant<CalculationProblem, AuditResult> audit() const;

private:
    CalculationRequest calculation() const;
    CorrelationsRequest withTexts(CorrelationsRequest settings) const;

    CorrelationsRequest m_settings{};
    std::optional<int> m_starts; // as the user chose them
    int m_redrawings = 200;
};
