#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Loads pictures by bare file name from the folders that lie beside the program, and keeps each
// one that loads for the rest of the run, so that every control showing it shares one pixmap.
// A picture that does not load is not remembered: the next request tries again.
class PictureLibrary {
public:
    explicit PictureLibrary(QStringList folders);

    // The program's own library: the program's folder, then ../share/varnex beside it.
    static PictureLibrary &shared();

    // The picture, or a null pixmap while its file cannot be loaded. On a high-resolution screen
    // the name@2x.png variant is preferred when it is there.
    QPixmap picture(const QString &fileName);

private:
    QPixmap load(const QString &fileName) const;

    QStringList m_folders;
    QHash<QString, QPixmap> m_cache;
};

// One accessor per picture file.
namespace pictures {
QPixmap Q();
QPixmap VX150();
QPixmap VX();
QPixmap by();
QPixmap varn();
QPixmap nex();
} // namespace pictures
