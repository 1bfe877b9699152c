#pragma once

#include <QPlainTextEdit>

// A text area for a matrix. Typing is unlimited, but a paste or a drop larger than any matrix
// could be is refused with the beep and a message, so that a wrong clipboard (a whole data file,
// a log) cannot freeze the window while the area lays out millions of lines.
class MatrixField : public QPlainTextEdit {
    Q_OBJECT

public:
    // Far above the few thousand characters of 99 rows of 10 numbers.
    static constexpr qsizetype kMaxInsertedCharacters = qsizetype(1) << 20;

    explicit MatrixField(QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
