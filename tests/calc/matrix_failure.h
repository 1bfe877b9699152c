#pragma once

#include "calc/matrix_errors.h"

#include <QString>

#include <functional>

// What a matrix operation threw, as "Kind: message", or "" when it threw nothing, so that a test
// compares the kind and the message a person sees in one QCOMPARE.
inline QString matrixFailure(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const MatrixException &failure) {
        const char *kind = dynamic_cast<const BadEntryNumberException *>(&failure)       ? "BadEntryNumber"
            : dynamic_cast<const RowColumnMismatch *>(&failure)                          ? "RowColumnMismatch"
            : dynamic_cast<const OverflowOrUnderflowException *>(&failure)               ? "OverflowOrUnderflow"
            : dynamic_cast<const BadArgumentException *>(&failure)                       ? "BadArgument"
                                                                                         : "other";
        return QString::fromLatin1(kind) + ": " + QString::fromUtf8(failure.what());
    }
    return {};
}
