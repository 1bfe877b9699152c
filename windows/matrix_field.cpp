#include "windows/matrix_field.h"

#include "windows/beep.h"
#include "windows/message_box.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

MatrixField::MatrixField(QWidget *parent) : QPlainTextEdit(parent) {}

void MatrixField::insertFromMimeData(const QMimeData *source)
{
    const qsizetype size = source->hasText() ? source->text().size() : 0;
    if (size <= kMaxInsertedCharacters) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    beep();
    // The box opens from the event loop, not from inside the paste or the drop: a drag source
    // waits for the drop to finish.
    const QString message = QStringLiteral("This text is too large for a matrix field: %1 characters, where a field "
                                           "takes at most %2 (99 rows of 10 numbers need a few thousand).")
                                .arg(size)
                                .arg(kMaxInsertedCharacters);
    QTimer::singleShot(0, this, [this, message] { showMessage(window(), message); });
}
