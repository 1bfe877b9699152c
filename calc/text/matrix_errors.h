#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

// A stretch of a matrix text, in bytes from the text's start.
struct TextSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const TextSpan &) const = default;
};

// Failures of the matrix library. Each carries a one-line message meant for the person who typed
// or pasted the matrix, so it can be shown as it stands. A failure to read a text also names the
// text (the field or the file it came from, where the caller gave a name: the message then starts
// with it) and, where it can, the stretch of the text at fault, so that a program can show it.
class MatrixException : public std::runtime_error {
public:
    explicit MatrixException(const std::string &message) : std::runtime_error(message), m_message(message) {}
    MatrixException(const std::string &message, std::string source, std::optional<TextSpan> span)
        : std::runtime_error(source.empty() ? message : source + ": " + message), m_message(message),
          m_source(std::move(source)), m_span(span)
    {
    }

    // The message without the text's name.
    const std::string &message() const { return m_message; }
    const std::string &source() const { return m_source; }
    std::optional<TextSpan> span() const { return m_span; }

private:
    std::string m_message;
    std::string m_source;
    std::optional<TextSpan> m_span;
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
