#include "windows/matrix_field.h"

#include "windows/beep.h"
#include "windows/message_box.h"

#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

MatrixField::MatrixField(QWidget *parent) : QPlainTextEdit(parent) {}

void MatrixField::selectBytes(std::size_t offset, std::size_t length)
{
    setFocus();
    // The field counts characters.
    const QByteArray text = toPlainText().toUtf8();
    const auto position = [&text](std::size_t bytes) {
        return int(QString::fromUtf8(text.left(qsizetype(std::min<std::size_t>(bytes, std::size_t(text.size()))))).size());
    };
    QTextCursor cursor(document());
    cursor.setPosition(position(offset));
    cursor.setPosition(position(offset + length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

namespace {

// The longest line of `text`, in characters; any of CR, LF and the text area's own separators ends one.
qsizetype longestLine(const QString &text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text[i] : QChar(u'\n');
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            longest = std::max(longest, i - start);
            start = i + 1;
        }
    }
    return longest;
}

} // namespace

void MatrixField::insertFromMimeData(const QMimeData *source)
{
    const QString text = source->hasText() ? source->text() : QString();
    const qsizetype size = text.size();
    const qsizetype longest = size <= kMaxInsertedCharacters ? longestLine(text) : 0;
    QString message;
    if (size > kMaxInsertedCharacters)
        message = QStringLiteral("This text is too large for a matrix field: %1 characters, where a field takes at "
                                 "most %2 (99 rows of 10 numbers need a few thousand).")
                      .arg(size)
                      .arg(kMaxInsertedCharacters);
    else if (longest > kMaxLineCharacters)
        message = QStringLiteral("This text has a line of %1 characters, where a matrix field takes lines of at "
                                 "most %2 (a row of 10 numbers with its label needs a few hundred).")
                      .arg(longest)
                      .arg(kMaxLineCharacters);
    if (message.isEmpty()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    beep();
    // The box opens from the event loop, not from inside the paste or the drop: a drag source
    // waits for the drop to finish.
    QTimer::singleShot(0, this, [this, message] { showMessage(window(), message); });
}
