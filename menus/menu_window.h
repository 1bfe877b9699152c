#pragma once

#include "menus/menu_handlers.h"
#include "menus/menu_items.h"

class QAction;
class QMenuBar;
class QWidget;

// What every window with the shared menu bar has: handlers bound to items by name, the step that
// enables the items it wants before the menus are used, and one accessor per item, which finds
// the item by name in the window's menu bar.
class MenuWindow {
public:
    virtual ~MenuWindow() = default;

    // The window's enabling step: enables the items that the window wants. Every item without
    // automatic enabling has been disabled just before.
    virtual void Event_EnableMenuItems() {}

    const MenuHandlers &menuHandlers() const { return m_menuHandlers; }

    // One accessor per item, named like it (FileQuit()), made from the list of items.
#define VARNEX_MENU_ACCESSOR(name, ...)                                                                        \
    QAction *name() const { return item(MenuItem::name); }
    VARNEX_MENU_ITEMS(VARNEX_MENU_ACCESSOR, VARNEX_MENU_ACCESSOR)
#undef VARNEX_MENU_ACCESSOR

protected:
    // Attaches the shared menu bar to `window`: the first step of laying out every window.
    void attachMenu(QWidget *window);
    MenuHandlers &bindings() { return m_menuHandlers; }

private:
    QAction *item(MenuItem item) const;

    QMenuBar *m_menuBar = nullptr;
    MenuHandlers m_menuHandlers;
};
