#include "menus/menu.h"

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

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const MenuHandlers *g_applicationHandlers = nullptr;
std::function<void()> g_quit;

} // namespace

void Menu::setApplicationHandlers(const MenuHandlers *handlers)
{
    g_applicationHandlers = handlers;
}

void Menu::setQuit(std::function<void()> quit)
{
    g_quit = std::move(quit);
}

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
    addMenu(MenuItem::UntitledMenu3);
}

void Menu::Untitled1()
{
    addMenu(MenuItem::FileMenu);
}

void Menu::Untitled2()
{
    addMenu(MenuItem::EditMenu);
}

void Menu::Untitled3()
{
    addMenu(MenuItem::WindowMenu);
}

// The top-level menu and the items that follow it in the list of items.
void Menu::addMenu(MenuItem topLevel)
{
    const auto &entries = menuItemEntries();
    auto entry = std::find_if(entries.begin(), entries.end(), [topLevel](const MenuItemEntry &e) { return e.item == topLevel; });
    TopLevelMenu menu{topLevel, entry->caption, {}};
    for (++entry; entry != entries.end() && !entry->topLevel; ++entry)
        menu.items.append(createAction(*entry));
    m_menus.append(menu);
}

QAction *Menu::createAction(const MenuItemEntry &entry)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(entry.name));
    // A caption of "-" makes a plain separator; kept as its text, styles would draw the dash.
    if (entry.caption == "-") {
        action->setSeparator(true);
    } else {
        action->setText(entry.caption);
        action->setShortcut(entry.keys);
    }
    action->setMenuRole(entry.role);
    if (entry.enabling == MenuItemEntry::Enabling::ByWindow)
        m_manuallyEnabled.append(action);
    connect(action, &QAction::triggered, this, [this, item = entry.item, action] { dispatch(item, action); });
    return action;
}

QMenuBar *Menu::createBar(QWidget *window)
{
    auto *bar = new QMenuBar(window);
    for (const TopLevelMenu &topLevel : std::as_const(m_menus)) {
        QMenu *menu = bar->addMenu(topLevel.caption);
        menu->setObjectName(nameOf(topLevel.item));
        menu->menuAction()->setObjectName(nameOf(topLevel.item));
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

QAction *Menu::findItem(const QMenuBar *bar, MenuItem item)
{
    return findItem(bar, nameOf(item));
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

void Menu::dispatch(MenuItem item, const QAction *action)
{
    runHandlers(item);
    // The quit item's own action ends the program, whatever its handlers did.
    if (action->menuRole() == QAction::QuitRole && g_quit)
        g_quit();
}

bool Menu::runHandlers(MenuItem item)
{
    if (sendToFocusedText(item))
        return true;
    if (auto *front = dynamic_cast<MenuWindow *>(QApplication::activeWindow()))
        if (front->menuHandlers().run(item))
            return true;
    return g_applicationHandlers && g_applicationHandlers->run(item);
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

bool Menu::sendToFocusedText(MenuItem item)
{
    const auto command = [item]() -> std::optional<EditCommand> {
        switch (item) {
        case MenuItem::EditUndo:
            return EditCommand::Undo;
        case MenuItem::EditCut:
            return EditCommand::Cut;
        case MenuItem::EditCopy:
            return EditCommand::Copy;
        case MenuItem::EditPaste:
            return EditCommand::Paste;
        default:
            return std::nullopt;
        }
    }();
    if (!command)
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
