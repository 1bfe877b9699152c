#pragma once

#include "calc/text/matrix_errors.h"

#include <optional>
#include <string>

// A mistake in what the user gave, as every front end shows it: its kind, a sentence that says what
// is wrong, the text it concerns (a field's caption or a file's name; empty for the counts), and
// the stretch of that text at fault. The front ends choose their own words for the kinds that name
// a control or an option (a count out of range, an empty text); the others they show as they are.
struct Mistake {
    enum class Kind {
        VariablesOutOfRange,   // the count of variables is not 4 to 99
        FactorsOutOfRange,     // the count of first-order factors is not 2 to 10
        SecondOrderOutOfRange, // second-order factors not from 1 to the first-order factors
        VariablesNotDigits,    // the count of variables, read as digits only, holds something else
        FactorsNotDigits,      // the count of first-order factors, likewise
        NoPatternData,         // the pattern's text is empty
        NoLoadingsData,        // the loadings' text is empty
        NoFactorCorrelationsData, // the factor correlations' text, to estimate the loadings from, is empty
        NoCorrelationsData,    // the correlation matrix's text, to analyse, is empty
        UnreadableText,        // a matrix text that is not the expected matrix of numbers
        ValueTooLarge,         // a value read or computed lies beyond a double
        LoadingAboveOne,       // a second-order loading outside -1 to 1: no hierarchical solution
        NotCorrelations,       // factor correlations that no factors can have
        NoEstimate,            // factor correlations that no one second-order factor fits
        ObservationsNotDigits, // the number of observations, read as digits only, holds something else
        ObservationsOutOfRange, // fewer observations than variables, or more than can be held
        AnalysisFailed,        // the analysis of a correlation matrix found no rotation that is a minimum
        FactorsBeyondVariables, // as many factors as the correlation matrix has variables, or more
        RunTooLong,            // so many starts or redrawings for the matrix's size that the run would take too long
    };
    Kind kind;
    std::string message;
    std::string source;
    std::optional<TextSpan> span;

    // The message, after the text's name where it has one.
    std::string shown() const { return source.empty() ? message : source + ": " + message; }

    // What the matrix library threw, as a mistake.
    static Mistake of(const MatrixException &failure)
    {
        const bool tooLarge = dynamic_cast<const OverflowOrUnderflowException *>(&failure) != nullptr;
        return {tooLarge ? Kind::ValueTooLarge : Kind::UnreadableText, failure.message(), failure.source(),
                failure.span()};
    }
};
