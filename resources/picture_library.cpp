#include "resources/picture_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <utility>

PictureLibrary::PictureLibrary(QStringList folders) : m_folders(std::move(folders)) {}

PictureLibrary &PictureLibrary::shared()
{
    static PictureLibrary library({QCoreApplication::applicationDirPath(),
                                   QCoreApplication::applicationDirPath() + "/../share/varnex"});
    return library;
}

QPixmap PictureLibrary::picture(const QString &fileName)
{
    if (const auto cached = m_cache.constFind(fileName); cached != m_cache.constEnd())
        return *cached;
    const QPixmap loaded = load(fileName);
    if (!loaded.isNull())
        m_cache.insert(fileName, loaded);
    return loaded;
}

QPixmap PictureLibrary::load(const QString &fileName) const
{
    const bool highResolution = qApp && qobject_cast<QGuiApplication *>(qApp) && qApp->devicePixelRatio() > 1.0;
    const QString doubleName = QFileInfo(fileName).completeBaseName() + "@2x." + QFileInfo(fileName).suffix();
    for (const QString &folder : m_folders) {
        const QDir dir(folder);
        if (highResolution) {
            QPixmap sharp(dir.filePath(doubleName));
            if (!sharp.isNull()) {
                sharp.setDevicePixelRatio(2.0);
                return sharp;
            }
        }
        const QPixmap plain(dir.filePath(fileName));
        if (!plain.isNull())
            return plain;
    }
    return {};
}

namespace pictures {
QPixmap Q() { return PictureLibrary::shared().picture("Q.png"); }
QPixmap VX150() { return PictureLibrary::shared().picture("VX150.png"); }
QPixmap VX() { return PictureLibrary::shared().picture("VX.png"); }
QPixmap by() { return PictureLibrary::shared().picture("by.png"); }
QPixmap varn() { return PictureLibrary::shared().picture("varn.png"); }
QPixmap nex() { return PictureLibrary::shared().picture("nex.png"); }
} // namespace pictures
