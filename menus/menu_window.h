#pragma once

#include "menus/menu_handlers.h"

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

    QAction *UntitledMenu3() const;
    QAction *FileMenu() const;
    QAction *CloseMenuItem() const;
    QAction *FileQuit() const;
    QAction *EditMenu() const;
    QAction *EditUndo() const;
    QAction *UntitledMenu1() const;
    QAction *EditCut() const;
    QAction *EditCopy() const;
    QAction *EditPaste() const;
    QAction *WindowMenu() const;
    QAction *ControlMenuItem() const;
    QAction *AboutMenuItem() const;
    QAction *DescriptionMenuItem() const;

protected:
    // Attaches the shared menu bar to `window`: the first step of laying out every window.
    void attachMenu(QWidget *window);
    MenuHandlers &bindings() { return m_menuHandlers; }

private:
    QAction *item(MenuItem item) const;

    QMenuBar *m_menuBar = nullptr;
    MenuHandlers m_menuHandlers;
};
