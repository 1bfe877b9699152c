#include "windows/window_instances.h"
#include "gui/gui_test.h"
#include "menus/menu.h"
#include "windows/about_wnd.h"
#include "windows/control_wnd.h"
#include "windows/description_wnd.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const QStringList kItems{"CloseMenuItem", "FileQuit",        "EditUndo",      "EditCut",            "EditCopy",
                         "EditPaste",     "ControlMenuItem", "AboutMenuItem", "DescriptionMenuItem"};

MenuWindow *windowNamed(const QString &name)
{
    if (name == "ControlWnd")
        return instances::ControlWnd();
    if (name == "DescriptionWnd")
        return instances::DescriptionWnd();
    return instances::AboutWnd();
}

QWidget *widgetOf(MenuWindow *window)
{
    return dynamic_cast<QWidget *>(window);
}

// Chooses an item as a person would from an open menu: the menus are enabled for the window in
// front first, and a disabled item cannot be chosen.
void choose(QAction *item)
{
    Menu::instance().enableForFrontWindow();
    QVERIFY2(item->isEnabled(), qPrintable(item->objectName() + " is disabled"));
    item->trigger();
}

QStringList enabledItems(MenuWindow *window)
{
    const auto *bar = widgetOf(window)->findChild<QMenuBar *>();
    QStringList names;
    for (const QString &name : kItems)
        if (const QAction *item = Menu::findItem(bar, name); item && item->isEnabled())
            names.append(name);
    return names;
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyWindowShowsTheSameItems_data();
    void everyWindowShowsTheSameItems();
    void emptyFirstMenuIsNotShown();
    void enabledItemsFollowTheFrontWindow_data();
    void enabledItemsFollowTheFrontWindow();
    void shortcutSeesTheFrontWindowsItems();
    void editCommandsGoToTheFocusedText();
    void copyWithoutFocusedTextGoesNoFurther();
    void aboutCommandReachesTheApplicationToo();
    void descriptionCommandShowsOneWindow();
    void controlCommandBringsTheCalculatorForward();
    void closeClosesTheFrontWindow();
    void quitEndsTheProgramFromEveryWindow_data();
    void quitEndsTheProgramFromEveryWindow();
    void quitOnTheSplashBuildsNoCalculator();

private:
    ControlWnd *m_calculator = nullptr;
};

void TestMenu::init()
{
    m_calculator = startWorking();
}

void TestMenu::cleanup()
{
    App()->menuHandlers().bind(MenuItem::AboutMenuItem, [] { return App()->showAboutFromMenu(); });
    App()->menuHandlers().bind(MenuItem::EditCopy, [] { return false; });
    destroyAllWindows();
}

void TestMenu::everyWindowShowsTheSameItems_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("menu");

    QTest::newRow("CloseMenuItem") << "Close" << "" << "FileMenu";
    QTest::newRow("FileQuit") << "Quit" << "Ctrl+Q" << "FileMenu";
    QTest::newRow("EditUndo") << "Undo" << "Ctrl+Z" << "EditMenu";
    QTest::newRow("UntitledMenu1") << "-" << "" << "EditMenu";
    QTest::newRow("EditCut") << "Cut" << "Ctrl+X" << "EditMenu";
    QTest::newRow("EditCopy") << "Copy" << "Ctrl+C" << "EditMenu";
    QTest::newRow("EditPaste") << "Paste" << "Ctrl+V" << "EditMenu";
    QTest::newRow("ControlMenuItem") << "Control" << "" << "WindowMenu";
    QTest::newRow("AboutMenuItem") << "About Varnex" << "" << "WindowMenu";
    QTest::newRow("DescriptionMenuItem") << "Description" << "" << "WindowMenu";
}

void TestMenu::everyWindowShowsTheSameItems()
{
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(QString, menu);
    const QString name = QTest::currentDataTag();

    QAction *shared = nullptr;
    for (const char *windowName : {"ControlWnd", "DescriptionWnd", "AboutWnd"}) {
        auto *bar = widgetOf(windowNamed(windowName))->findChild<QMenuBar *>();
        QVERIFY(bar);
        QStringList topLevel;
        for (QAction *action : bar->actions())
            topLevel.append(action->objectName() + "=" + action->text());
        QCOMPARE(topLevel, (QStringList{"UntitledMenu3=", "FileMenu=File", "EditMenu=Edit", "WindowMenu=Window"}));

        QAction *item = Menu::findItem(bar, name);
        QVERIFY(item);
        QVERIFY(Menu::findItem(bar, menu)->menu()->actions().contains(item));
        QCOMPARE(item->isSeparator() ? QString("-") : item->text(), caption);
        if (item->isSeparator())
            QCOMPARE(item->text(), QString()); // a style would draw a separator's text
        QCOMPARE(item->shortcut(), QKeySequence(shortcut));
        QVERIFY(item->isVisible());
        if (shared)
            QCOMPARE(item, shared); // one item, shown in every window's bar
        shared = item;
    }
}

void TestMenu::emptyFirstMenuIsNotShown()
{
    QAction *first = m_calculator->UntitledMenu3();
    QVERIFY(first);
    QVERIFY(first->menu()->actions().isEmpty());
    QVERIFY(!first->isVisible());
}

void TestMenu::enabledItemsFollowTheFrontWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("calculator") << "ControlWnd"
                                << QStringList{"CloseMenuItem", "FileQuit", "EditUndo", "EditCut", "EditCopy",
                                               "EditPaste", "AboutMenuItem", "DescriptionMenuItem"};
    QTest::newRow("description") << "DescriptionWnd"
                                 << QStringList{"CloseMenuItem", "FileQuit", "EditCopy", "ControlMenuItem"};
    QTest::newRow("about") << "AboutWnd" << QStringList{"CloseMenuItem", "FileQuit"};
}

void TestMenu::enabledItemsFollowTheFrontWindow()
{
    QFETCH(QString, window);
    QFETCH(QStringList, enabled);

    MenuWindow *front = windowNamed(window);
    QVERIFY(activate(widgetOf(front)));
    // Opening a menu runs the enabling step of the window in front.
    QMenu *edit = front->EditMenu()->menu();
    edit->popup(QPoint(0, 0));
    edit->hide();
    QCOMPARE(enabledItems(front), enabled);
}

void TestMenu::shortcutSeesTheFrontWindowsItems()
{
    // Enabled for the calculator window, Control must be off when a shortcut acts there; in the
    // Description window Copy must be on, or Ctrl+C would not reach its read-only text.
    DescriptionWnd *description = instances::DescriptionWnd();
    QVERIFY(activate(description));
    QVERIFY(activate(m_calculator));
    QTest::keyClick(m_calculator->Nvariables(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!m_calculator->ControlMenuItem()->isEnabled());

    QVERIFY(activate(description));
    QTextEdit *help = description->DescribeFld2();
    help->setFocus();
    QTextCursor cursor = help->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    help->setTextCursor(cursor);
    QApplication::clipboard()->clear();
    QTest::keyClick(help, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), "Varnex");
    QVERIFY(description->ControlMenuItem()->isEnabled());
}

void TestMenu::editCommandsGoToTheFocusedText()
{
    QPlainTextEdit *pattern = m_calculator->PmatrixFld();
    pattern->setPlainText(".83 .00");
    pattern->setFocus();
    pattern->selectAll();
    choose(m_calculator->EditCut());
    QCOMPARE(pattern->toPlainText(), QString());
    QCOMPARE(QApplication::clipboard()->text(), ".83 .00");

    choose(m_calculator->EditUndo());
    QCOMPARE(pattern->toPlainText(), ".83 .00");

    QApplication::clipboard()->setText("15");
    m_calculator->Nvariables()->setFocus();
    choose(m_calculator->EditPaste());
    QCOMPARE(m_calculator->Nvariables()->text(), "15");
    m_calculator->Nvariables()->selectAll();
    QApplication::clipboard()->clear();
    choose(m_calculator->EditCopy());
    QCOMPARE(QApplication::clipboard()->text(), "15");

}

void TestMenu::copyWithoutFocusedTextGoesNoFurther()
{
    int reachedApplication = 0;
    App()->menuHandlers().bind(MenuItem::EditCopy, [&] {
        ++reachedApplication;
        return false;
    });
    QApplication::clipboard()->setText("unchanged");
    m_calculator->centralWidget()->setFocus();
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    choose(m_calculator->EditCopy());
    QCOMPARE(reachedApplication, 0); // the window's handler returned true
    QCOMPARE(QApplication::clipboard()->text(), "unchanged");
}

void TestMenu::aboutCommandReachesTheApplicationToo()
{
    int reachedApplication = 0;
    App()->menuHandlers().bind(MenuItem::AboutMenuItem, [&] {
        ++reachedApplication;
        return App()->showAboutFromMenu();
    });
    choose(m_calculator->AboutMenuItem());
    QCOMPARE(reachedApplication, 1);
    QCOMPARE(visibleWindows(), (QStringList{"AboutWnd", "ControlWnd"}));
    QTRY_VERIFY(qobject_cast<AboutWnd *>(QApplication::activeWindow()));
    QVERIFY(!instances::AboutWnd()->Timer1()->isActive()); // the splash's timer is not started again
}

void TestMenu::descriptionCommandShowsOneWindow()
{
    choose(m_calculator->DescriptionMenuItem());
    QTRY_VERIFY(qobject_cast<DescriptionWnd *>(QApplication::activeWindow()));
    QWidget *description = QApplication::activeWindow();
    QVERIFY(activate(m_calculator));
    choose(m_calculator->DescriptionMenuItem());
    QTRY_COMPARE(QApplication::activeWindow(), description);
    QCOMPARE(visibleWindows(), (QStringList{"ControlWnd", "DescriptionWnd"}));
}

void TestMenu::controlCommandBringsTheCalculatorForward()
{
    DescriptionWnd *description = instances::DescriptionWnd();
    QVERIFY(activate(description));
    choose(description->ControlMenuItem());
    QTRY_COMPARE(QApplication::activeWindow(), m_calculator);
    QCOMPARE(instances::ControlWnd(), m_calculator);
}

void TestMenu::closeClosesTheFrontWindow()
{
    QPointer<DescriptionWnd> description = instances::DescriptionWnd();
    QVERIFY(activate(description));
    choose(description->CloseMenuItem());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(description.isNull());
    QCOMPARE(visibleWindows(), QStringList{"ControlWnd"});

    // In the About window Close does nothing.
    AboutWnd *about = instances::AboutWnd();
    showAboutWindow();
    QVERIFY(activate(about));
    choose(about->CloseMenuItem());
    QCOMPARE(visibleWindows(), (QStringList{"AboutWnd", "ControlWnd"}));

    // In the calculator window it ends the program.
    QCOMPARE(exitStatusOf([this] {
                 activate(m_calculator);
                 choose(m_calculator->CloseMenuItem());
             }),
             0);
}

void TestMenu::quitEndsTheProgramFromEveryWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("calculator") << "ControlWnd";
    QTest::newRow("description") << "DescriptionWnd";
    QTest::newRow("about") << "AboutWnd";
}

void TestMenu::quitEndsTheProgramFromEveryWindow()
{
    QFETCH(QString, window);
    MenuWindow *front = windowNamed(window);
    QCOMPARE(exitStatusOf([front] {
                 activate(widgetOf(front));
                 QTest::keyClick(widgetOf(front), Qt::Key_Q, Qt::ControlModifier);
             }),
             0);
    QCOMPARE(visibleWindows(), QStringList());
}

void TestMenu::quitOnTheSplashBuildsNoCalculator()
{
    destroyAllWindows();
    AboutWnd *splash = instances::AboutWnd();
    QCOMPARE(exitStatusOf([splash] {
                 activate(splash);
                 choose(splash->FileQuit());
             }),
             0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ControlWnd *>(widget));
}

VARNEX_GUI_TEST_MAIN(TestMenu)
#include "tst_menu.moc"
