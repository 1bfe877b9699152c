#include "windows/save_file.h"

#include "calc/text/visible_name.h"
#include "files/output_file.h"
#include "windows/message_box.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QString>

namespace {

// Wide enough for most paths, and narrower than the line of the narrowest message box (half of a
// screen 800 pixels wide, less its icon), which wraps its text at blanks only.
constexpr int kShownNameCharacters = 40;

// The file's own name is what a user recognises: it stays whole, and the folders give way to it.
QString shownName(const QString &path)
{
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const int width = metrics.averageCharWidth() * kShownNameCharacters;
    const qsizetype fileStart = path.lastIndexOf(QDir::separator()) + 1;
    const QString fileName = path.mid(fileStart);
    const int foldersWidth = width - metrics.horizontalAdvance(fileName);
    if (fileStart == 0 || foldersWidth < metrics.horizontalAdvance(QString(10, QChar('x'))))
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    return metrics.elidedText(path.left(fileStart), Qt::ElideMiddle, foldersWidth) + fileName;
}

} // namespace

bool saveFile(QWidget *parent, const QString &path, const QByteArray &content)
{
    const auto failure = writeOutputFile(QFile::encodeName(path).toStdString(),
                                         std::string_view(content.constData(), std::size_t(content.size())),
                                         Waiting::Never);
    if (!failure)
        return true;
    const QString name = QString::fromStdString(visibleName(QDir::toNativeSeparators(path).toStdString()));
    showMessage(parent, QString("Could not save \"%1\": %2").arg(shownName(name), QString::fromLocal8Bit(failure->c_str())));
    return false;
}
