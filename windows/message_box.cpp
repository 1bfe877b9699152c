#include "windows/message_box.h"

#include <QMessageBox>

void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Varnex"), text, QMessageBox::Ok, parent);
    box.setObjectName("messageBox");
    // Messages quote what the user pasted: shown as text, never as markup (a label "<img src=…>"
    // would load a file).
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
