#pragma once

#include <QPlainTextEdit>

// A text area for a matrix. Typing is unlimited, but a paste or a drop larger than any matrix
// could be, or with a line longer than any row could be, is refused with the beep and a message,
// so that a wrong clipboard (a whole data file, a log) cannot freeze the window while the area
// lays out millions of characters.
class MatrixField : public QPlainTextEdit {
    Q_OBJECT

public:
    // Far above the few thousand characters of 99 rows of 10 numbers.
    static constexpr qsizetype kMaxInsertedCharacters = qsizetype(1) << 20;
    // Far above the few hundred characters of a row of 10 numbers with its label: one line of a
    // million characters takes the text area minutes to lay out.
    static constexpr qsizetype kMaxLineCharacters = qsizetype(1) << 16;

    explicit MatrixField(QWidget *parent = nullptr);

    // Focuses the field and selects the stretch of its text that a mistake names, given in bytes
    // of the UTF-8 text that was read.
    void selectBytes(std::size_t offset, std::size_t length);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
