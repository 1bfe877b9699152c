#include "resources/program_icon.h"

#include <QString>

QIcon programIcon()
{
    QIcon icon;
    for (const char *size : {"16x16", "32x32", "48x48", "256x256"})
        icon.addFile(QString(":/varnex/%1/apps/varnex.png").arg(QLatin1String(size)));
    return icon;
}
