#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

#include <optional>
#include <vector>

// Every item of the shared menu bar, top-level menus included, in the bar's order, one line each:
// MENU(name, caption) for a top-level menu, ITEM(name, caption, keys, enabling, role) for an item
// of the menu above it. The name is the item's enumerator, its object name (by which it is found
// in a menu bar) and its windows' accessor; a caption of "-" is a separator; an item is enabled
// Automatically or by the front window's enabling step (ByWindow). The enum, the bar and the
// accessors are all made from this one list, so that an item lives in one place.
#define VARNEX_MENU_ITEMS(MENU, ITEM)                                                                \
    MENU(UntitledMenu3, "")                                                                           \
    MENU(FileMenu, "File")                                                                            \
    ITEM(CloseMenuItem, "Close", QKeySequence(), Automatic, NoRole)                                  \
    ITEM(FileQuit, "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), Automatic, QuitRole)                \
    MENU(EditMenu, "Edit")                                                                            \
    ITEM(EditUndo, "Undo", QKeySequence(QKeySequence::Undo), ByWindow, NoRole)                        \
    ITEM(UntitledMenu1, "-", QKeySequence(), ByWindow, NoRole)                                       \
    ITEM(EditCut, "Cut", QKeySequence(QKeySequence::Cut), ByWindow, NoRole)                           \
    ITEM(EditCopy, "Copy", QKeySequence(QKeySequence::Copy), ByWindow, NoRole)                        \
    ITEM(EditPaste, "Paste", QKeySequence(QKeySequence::Paste), ByWindow, NoRole)                     \
    MENU(WindowMenu, "Window")                                                                        \
    ITEM(ControlMenuItem, "Control", QKeySequence(), ByWindow, NoRole)                               \
    ITEM(AboutMenuItem, "About Varnex", QKeySequence(), ByWindow, NoRole)                            \
    ITEM(DescriptionMenuItem, "Description", QKeySequence(), ByWindow, NoRole)

// Code binds, dispatches and looks items up through these values, never through names written as
// text, so that a misspelt item does not compile.
enum class MenuItem {
#define VARNEX_MENU_ENUMERATOR(name, ...) name,
    VARNEX_MENU_ITEMS(VARNEX_MENU_ENUMERATOR, VARNEX_MENU_ENUMERATOR)
#undef VARNEX_MENU_ENUMERATOR
};

// One line of the list, as data.
struct MenuItemEntry {
    enum class Enabling { Automatic, ByWindow };
    MenuItem item;
    bool topLevel;
    const char *name;
    QString caption;
    QKeySequence keys;
    Enabling enabling;
    QAction::MenuRole role;
};

// The list, in the bar's order.
const std::vector<MenuItemEntry> &menuItemEntries();

// The item's name ("FileQuit").
QString nameOf(MenuItem item);

// The item of that name; nothing for a name that is no item's.
std::optional<MenuItem> menuItemNamed(const QString &name);
