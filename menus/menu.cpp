#include "menus/menu.h"

#include "app/handle_about_menu.h"
#include "app/window_instances.h"
#include "menus/menu_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

Menu &Menu::instance()
{
    static Menu *menu = new Menu; // lives as long as the application object, its parent
    return *menu;
}

Menu::Menu() : QObject(qApp)
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    qApp->installEventFilter(this);
}

void Menu::Untitled0()
{
    m_menus.append({"UntitledMenu3", "", {}});
}

void Menu::Untitled1()
{
    TopLevelMenu file{"FileMenu", "File", {}};
    addItem(file, "CloseMenuItem", "Close", "", true);
    addItem(file, "FileQuit", "Quit", "Ctrl+Q", true)->setMenuRole(QAction::QuitRole);
    m_menus.append(file);
}

void Menu::Untitled2()
{
    TopLevelMenu edit{"EditMenu", "Edit", {}};
    addItem(edit, "EditUndo", "Undo", "Ctrl+Z", false);
    addItem(edit, "UntitledMenu1", "-", "", false);
    addItem(edit, "EditCut", "Cut", "Ctrl+X", false);
    addItem(edit, "EditCopy", "Copy", "Ctrl+C", false);
    addItem(edit, "EditPaste", "Paste", "Ctrl+V", false);
    m_menus.append(edit);
}

void Menu::Untitled3()
{
    TopLevelMenu window{"WindowMenu", "Window", {}};
    addItem(window, "ControlMenuItem", "Control", "", false);
    addItem(window, "AboutMenuItem", "About Varnex", "", false);
    addItem(window, "DescriptionMenuItem", "Description", "", false);
    m_menus.append(window);
}

QAction *Menu::addItem(TopLevelMenu &menu, const QString &name, const QString &caption, const QString &shortcut,
                       bool automaticEnabling)
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    // A caption of "-" makes a plain separator; kept as its text, styles would draw the dash.
    if (caption == "-") {
        action->setSeparator(true);
    } else {
        action->setText(caption);
        action->setShortcut(QKeySequence(shortcut));
    }
    if (!automaticEnabling)
        m_manuallyEnabled.append(action);
    connect(action, &QAction::triggered, this, [this, name] { dispatch(name); });
    menu.items.append(action);
    return action;
}

QMenuBar *Menu::createBar(QWidget *window)
{
    auto *bar = new QMenuBar(window);
    for (const TopLevelMenu &topLevel : std::as_const(m_menus)) {
        QMenu *menu = bar->addMenu(topLevel.caption);
        menu->setObjectName(topLevel.name);
        menu->menuAction()->setObjectName(topLevel.name);
        menu->addActions(topLevel.items);
        // A top-level menu without items would open as an invisible popup that swallows the next
        // click, so the empty first menu is not shown.
        menu->menuAction()->setVisible(!topLevel.items.isEmpty());
        connect(menu, &QMenu::aboutToShow, this, &Menu::enableForFrontWindow);
    }
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
        mainWindow->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
    return bar;
}

QAction *Menu::findItem(const QMenuBar *bar, const QString &name)
{
    if (!bar)
        return nullptr;
    for (QAction *topLevel : bar->actions()) {
        if (topLevel->objectName() == name)
            return topLevel;
        if (QMenu *menu = topLevel->menu())
            for (QAction *item : menu->actions())
                if (item->objectName() == name)
                    return item;
    }
    return nullptr;
}

void Menu::enableForFrontWindow()
{
    for (QAction *item : std::as_const(m_manuallyEnabled))
        item->setEnabled(false);
    if (auto *front = dynamic_cast<MenuWindow *>(QApplication::activeWindow()))
        front->Event_EnableMenuItems();
}

bool Menu::eventFilter(QObject *watched, QEvent *event)
{
    // Qt asks the focused window (and through it the focus widget) about a key before it looks
    // the key up as a shortcut; a key sent straight to a widget asks only the widget.
    if (event->type() == QEvent::ShortcutOverride
        && (watched->isWindowType() || watched == QApplication::focusWidget()))
        enableForFrontWindow();
    return false;
}

void Menu::dispatch(const QString &itemName)
{
    if (sendToFocusedText(itemName))
        return;
    if (auto *front = dynamic_cast<MenuWindow *>(QApplication::activeWindow()))
        if (front->menuHandlers().run(itemName))
            return;
    if (App() && App()->menuHandlers().run(itemName))
        return;
    if (itemName == "FileQuit")
        quitProgram();
}

namespace {

enum class EditCommand { Undo, Cut, Copy, Paste };

// Qt carries out some of these calls even on read-only controls, so read-only is checked here.
template <typename TextControl>
void carryOut(TextControl *control, EditCommand command)
{
    if (command == EditCommand::Copy)
        control->copy();
    else if (control->isReadOnly())
        return;
    else if (command == EditCommand::Undo)
        control->undo();
    else if (command == EditCommand::Cut)
        control->cut();
    else
        control->paste();
}

} // namespace

bool Menu::sendToFocusedText(const QString &itemName)
{
    static const QHash<QString, EditCommand> kCommands{{"EditUndo", EditCommand::Undo},
                                                       {"EditCut", EditCommand::Cut},
                                                       {"EditCopy", EditCommand::Copy},
                                                       {"EditPaste", EditCommand::Paste}};
    const auto command = kCommands.constFind(itemName);
    if (command == kCommands.constEnd())
        return false;

    QWidget *focus = QApplication::focusWidget();
    if (auto *field = qobject_cast<QLineEdit *>(focus))
        carryOut(field, *command);
    else if (auto *plainArea = qobject_cast<QPlainTextEdit *>(focus))
        carryOut(plainArea, *command);
    else if (auto *styledArea = qobject_cast<QTextEdit *>(focus))
        carryOut(styledArea, *command);
    else
        return false;
    return true;
}
