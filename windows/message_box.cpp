#include "windows/message_box.h"

#include <QMessageBox>

void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Varnex"), text, QMessageBox::Ok, parent);
    box.setObjectName("messageBox");
    box.exec();
}
