#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace MenuItems {
Q_NAMESPACE

// Every item of the shared menu bar, top-level menus included, in the bar's order. Code binds,
// dispatches and looks items up through these values, never through names written as text, so
// that a misspelt item does not compile. An item's name, its object name by which it is found in
// a menu bar, is the enumerator's own name.
enum class MenuItem {
    UntitledMenu3,
    FileMenu,
    CloseMenuItem,
    FileQuit,
    EditMenu,
    EditUndo,
    UntitledMenu1,
    EditCut,
    EditCopy,
    EditPaste,
    WindowMenu,
    ControlMenuItem,
    AboutMenuItem,
    DescriptionMenuItem,
};
Q_ENUM_NS(MenuItem)

} // namespace MenuItems

using MenuItems::MenuItem;

// The item's name ("FileQuit").
QString nameOf(MenuItem item);

// The item of that name; nothing for a name that is no item's.
std::optional<MenuItem> menuItemNamed(const QString &name);
