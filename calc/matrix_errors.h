#pragma once

#include <stdexcept>
#include <string>

// Failures of the matrix library. Each carries a one-line message meant for the person who typed
// or pasted the matrix, so it can be shown as it stands.
class MatrixException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry of a matrix text is not a number.
class BadEntryNumberException : public MatrixException {
public:
    using MatrixException::MatrixException;
};

// A text does not hold the expected rows and columns, or two matrices cannot be multiplied.
class RowColumnMismatch : public MatrixException {
public:
    using MatrixException::MatrixException;
};

// A value is not finite or lies outside the range of a double, read or computed.
class OverflowOrUnderflowException : public MatrixException {
public:
    using MatrixException::MatrixException;
};

// A row or column count is below 1, or the matrix would be too large to hold.
class BadArgumentException : public MatrixException {
public:
    using MatrixException::MatrixException;
};

// The kinds below belong to operations that this program does not use (division, roots,
// logarithms); they are declared so that every failure of the library shares one base.
class DivideByZeroException : public MatrixException {
public:
    using MatrixException::MatrixException;
};

class NegativeNumberException : public MatrixException {
public:
    using MatrixException::MatrixException;
};

class NegativeOrZeroException : public MatrixException {
public:
    using MatrixException::MatrixException;
};
