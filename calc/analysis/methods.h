#pragma once

#include "calc/analysis/rotation_criteria.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The catalogue of the analysis's methods: every extraction, rotation, promax target and estimate
// of the second-order loadings in one row, with its name (on the command line, as the page's and
// the window's choices, in notes and reports), its words for people and what applies to it; and
// every setting of a rotation with its range and default. Whatever parses, offers, lists or names
// a method reads these rows, and a method's name is written nowhere else; the audit's conventions
// are derived from them.
//
// To add a rotation criterion: its function in rotation_criteria.h/.cpp, its value in
// RotationMethod below and its row in methods.cpp. The command line and its help, the window, the
// page and the audit take it from there.

enum class ExtractionMethod {
    MinimumResidual,   // unweighted least squares on the correlations off the diagonal (minres)
    MaximumLikelihood, // the normal likelihood of R under A A' + Psi
    PrincipalAxes,     // principal axes iterated from the squared multiple correlations
};

enum class RotationMethod { Oblimin, Quartimin, Geomin, Promax, Varimax, None };

// How promax fits its target (the varimax loadings raised to a power, keeping their signs): to the
// varimax loadings as they are (R's promax), or to them with each row divided by its length, the
// rows scaled back after (psych and SPSS, with Kaiser's normalisation).
enum class PromaxTarget { Raw, Normalized };

// How the loadings of one second-order factor are estimated from the factors' correlations.
enum class EstimationMethod {
    MinimumResidual,   // least squares on the correlations off the diagonal (minres, unweighted)
    MaximumLikelihood, // the likelihood of Phi under lambda lambda' + diag(1 - lambda^2)
};

// How principal axes stop. Converged, they are the least squares solution; the common programs
// stop them early, by a rule of their own, which is what an audit of a published table repeats.
struct PrincipalAxesStop {
    int maximumIterations = 0;       // 0: iterate until the communalities change by less than 1e-12
    double sumOfCommunalities = 0;   // stop once their sum changes by at most this (0: never)
};

// psych::fa's principal axes: max.iter = 50, min.err = .001 on the sum of the communalities.
inline constexpr PrincipalAxesStop kPsychPrincipalAxes{50, 0.001};

struct RotationSettings {
    RotationMethod method = RotationMethod::Oblimin;
    double gamma = 0;           // oblimin
    double epsilon = 0.01;      // geomin
    double promaxPower = 4;
    PromaxTarget promaxTarget = PromaxTarget::Raw;
    bool kaiser = true;         // rows normalised to unit length for the rotation, and back after it
    int starts = 100;           // random starts besides the identity
    std::uint64_t seed = 1;
};

// A setting of a rotation that a person can change.
enum class RotationSetting { Gamma, Epsilon, PromaxPower, PromaxTarget, Kaiser, Starts, Seed };

// The values a number setting takes, both ends included.
struct SettingRange {
    double least;
    double most;
};

struct SettingRow {
    RotationSetting setting;
    // A number's value in settings, and its place there to set it.
    double RotationSettings::*number = nullptr;
    std::string_view label;   // as a control's label, the letter of its keyboard shortcut after '&'
    std::string_view noted;   // as the settings are said in a sentence ("gamma 0"); empty for none
    std::string_view meaning; // what it does, for a help text or a tooltip
    SettingRange range{};     // a number's
    int decimals = 0;         // a number's shown
    double step = 1;          // a spin button's
};

struct ExtractionRow {
    ExtractionMethod method;
    std::string_view name;    // "minres"
    std::string_view words;   // as a choice offers it: "minres (least squares)"
    std::string_view meaning; // for a help text: "least squares"
    std::vector<PrincipalAxesStop> audited; // the ways an audit runs it
};

struct RotationRow {
    RotationMethod method;
    std::string_view name;
    std::string_view words;
    bool oblique; // whether its factors correlate
    // What its search minimises (promax: varimax's, then its target); none for no rotation.
    std::optional<RotationCriterion> criterion;
    std::optional<RotationSetting> parameter; // the setting its criterion takes, where it takes one
    std::vector<RotationSetting> settings;    // those that apply to it
    std::vector<RotationSettings> audited;    // the settings an audit runs it with (the starts aside)
};

struct PromaxTargetRow {
    PromaxTarget target;
    std::string_view name;
    std::string_view words;
    std::string_view meaning;
};

struct EstimationRow {
    EstimationMethod method;
    std::string_view name;    // "ml"
    std::string_view words;   // as a choice offers it: "maximum likelihood"
    std::string_view noted;   // as a sentence names it: "maximum likelihood"
    std::string_view meaning; // for a help text
};

// The rows, in the order every list shows them; the first is the default.
const std::vector<ExtractionRow> &extractionRows();
const std::vector<RotationRow> &rotationRows();
const std::vector<PromaxTargetRow> &promaxTargetRows();
const std::vector<EstimationRow> &estimationRows();
const std::vector<SettingRow> &settingRows();

const ExtractionRow &rowOf(ExtractionMethod method);
const RotationRow &rowOf(RotationMethod method);
const PromaxTargetRow &rowOf(PromaxTarget target);
const EstimationRow &rowOf(EstimationMethod method);
const SettingRow &rowOf(RotationSetting setting);

// The row that a name names, as the command line, the page or the window gives it; none for a
// name the catalogue does not hold.
template <typename Row>
const Row *rowNamed(const std::vector<Row> &rows, std::string_view name)
{
    for (const Row &row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Items as a sentence lists them: "a, b or c" (or "a, b and c").
std::string listed(const std::vector<std::string> &items, std::string_view last = " or ");

// The names of the rows so: "minres, ml or paf".
template <typename Row>
std::string namesListed(const std::vector<Row> &rows)
{
    std::vector<std::string> names;
    for (const Row &row : rows)
        names.emplace_back(row.name);
    return listed(names);
}

// Whether the setting changes what the rotation gives.
bool applies(RotationSetting setting, RotationMethod method);
// The rotations it applies to, where it is a parameter of some (gamma, epsilon, promax's) rather
// than a setting of every search: given for another, it is a mistake. Empty for the latter.
std::vector<RotationMethod> rotationsTaking(RotationSetting setting);

// The random starts a rotation may be asked for (the run's length bounds them further).
inline constexpr int kMostStarts = 100000;
