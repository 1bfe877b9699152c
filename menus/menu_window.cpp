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
