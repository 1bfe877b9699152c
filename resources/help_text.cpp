#include "resources/help_text.h"

#include <QFile>

QString helpText()
{
    // Kept in the repository with LF line ends; the help text itself uses CR LF.
    QFile file(":/varnex/description.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith('\n'))
        text.chop(1);
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    return text;
}
