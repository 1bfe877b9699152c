#include "windows/window_instances.h"
#include "gui/gui_test.h"
#include "resources/picture_library.h"
#include "windows/about_wnd.h"
#include "windows/control_wnd.h"
#include "windows/description_wnd.h"
#include "windows/picture_canvas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void loadedOnceAndKept();
    void missingPictureIsTriedAgain();
    void laterFoldersAreSearched();
    void windowsShareOnePicture();
    void helpButtonWorksWithoutItsPicture();

private:
    static bool copyPicture(const QString &name, const QString &folder)
    {
        return QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(name), QDir(folder).filePath(name));
    }
};

void TestPictures::cleanup()
{
    destroyAllWindows();
}

void TestPictures::loadedOnceAndKept()
{
    QTemporaryDir folder;
    QVERIFY(copyPicture("Q.png", folder.path()));
    PictureLibrary library({folder.path()});
    const QPixmap first = library.picture("Q.png");
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), QSize(48, 48));

    // Removing the file changes nothing for a picture already loaded.
    QVERIFY(QFile::remove(QDir(folder.path()).filePath("Q.png")));
    QCOMPARE(library.picture("Q.png").cacheKey(), first.cacheKey());
}

void TestPictures::missingPictureIsTriedAgain()
{
    QTemporaryDir folder;
    PictureLibrary library({folder.path()});
    QVERIFY(library.picture("by.png").isNull());
    QVERIFY(copyPicture("by.png", folder.path()));
    QVERIFY(!library.picture("by.png").isNull());
}

void TestPictures::laterFoldersAreSearched()
{
    QTemporaryDir empty;
    QTemporaryDir second;
    QVERIFY(copyPicture("nex.png", second.path()));
    PictureLibrary library({empty.path(), second.path()});
    QVERIFY(!library.picture("nex.png").isNull());
}

void TestPictures::windowsShareOnePicture()
{
    ControlWnd *calculator = startWorking();
    showAboutWindow();
    AboutWnd *about = instances::AboutWnd();
    QVERIFY(!calculator->Canvas1()->backdrop().isNull());
    QCOMPARE(about->Canvas1()->backdrop().cacheKey(), calculator->Canvas1()->backdrop().cacheKey());
    for (PictureCanvas *canvas : {calculator->helpBtn(), calculator->Canvas2(), calculator->Canvas3(),
                                  about->Canvas3(), about->Canvas4()})
        QVERIFY2(!canvas->backdrop().isNull(), qPrintable(canvas->objectName()));
}

void TestPictures::helpButtonWorksWithoutItsPicture()
{
    ControlWnd *calculator = startWorking();
    calculator->helpBtn()->setBackdrop(QPixmap());
    QTest::mouseClick(calculator->helpBtn(), Qt::LeftButton, {}, QPoint(24, 24));
    QCOMPARE(visibleWindows(), (QStringList{"ControlWnd", "DescriptionWnd"}));
}

VARNEX_GUI_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
