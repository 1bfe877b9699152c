#include "menus/menu_window.h"

#include "menus/menu.h"

#include <QAction>
#include <QMenuBar>

void MenuWindow::attachMenu(QWidget *window)
{
    m_menuBar = Menu::instance().createBar(window);
}

QAction *MenuWindow::item(MenuItem item) const
{
    return Menu::findItem(m_menuBar, item);
}

QAction *MenuWindow::UntitledMenu3() const { return item(MenuItem::UntitledMenu3); }
QAction *MenuWindow::FileMenu() const { return item(MenuItem::FileMenu); }
QAction *MenuWindow::CloseMenuItem() const { return item(MenuItem::CloseMenuItem); }
QAction *MenuWindow::FileQuit() const { return item(MenuItem::FileQuit); }
QAction *MenuWindow::EditMenu() const { return item(MenuItem::EditMenu); }
QAction *MenuWindow::EditUndo() const { return item(MenuItem::EditUndo); }
QAction *MenuWindow::UntitledMenu1() const { return item(MenuItem::UntitledMenu1); }
QAction *MenuWindow::EditCut() const { return item(MenuItem::EditCut); }
QAction *MenuWindow::EditCopy() const { return item(MenuItem::EditCopy); }
QAction *MenuWindow::EditPaste() const { return item(MenuItem::EditPaste); }
QAction *MenuWindow::WindowMenu() const { return item(MenuItem::WindowMenu); }
QAction *MenuWindow::ControlMenuItem() const { return item(MenuItem::ControlMenuItem); }
QAction *MenuWindow::AboutMenuItem() const { return item(MenuItem::AboutMenuItem); }
QAction *MenuWindow::DescriptionMenuItem() const { return item(MenuItem::DescriptionMenuItem); }
