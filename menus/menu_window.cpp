#include "menus/menu_window.h"

#include "menus/menu.h"

#include <QAction>
#include <QMenuBar>

void MenuWindow::attachMenu(QWidget *window)
{
    m_menuBar = Menu::instance().createBar(window);
}

QAction *MenuWindow::item(const char *name) const
{
    return Menu::findItem(m_menuBar, QString::fromLatin1(name));
}

QAction *MenuWindow::UntitledMenu3() const { return item("UntitledMenu3"); }
QAction *MenuWindow::FileMenu() const { return item("FileMenu"); }
QAction *MenuWindow::CloseMenuItem() const { return item("CloseMenuItem"); }
QAction *MenuWindow::FileQuit() const { return item("FileQuit"); }
QAction *MenuWindow::EditMenu() const { return item("EditMenu"); }
QAction *MenuWindow::EditUndo() const { return item("EditUndo"); }
QAction *MenuWindow::UntitledMenu1() const { return item("UntitledMenu1"); }
QAction *MenuWindow::EditCut() const { return item("EditCut"); }
QAction *MenuWindow::EditCopy() const { return item("EditCopy"); }
QAction *MenuWindow::EditPaste() const { return item("EditPaste"); }
QAction *MenuWindow::WindowMenu() const { return item("WindowMenu"); }
QAction *MenuWindow::ControlMenuItem() const { return item("ControlMenuItem"); }
QAction *MenuWindow::AboutMenuItem() const { return item("AboutMenuItem"); }
QAction *MenuWindow::DescriptionMenuItem() const { return item("DescriptionMenuItem"); }
