#include "menus/menu_handlers.h"

#include <utility>

void MenuHandlers::bind(const QString &itemName, Handler handler)
{
    m_handlers.insert(itemName, std::move(handler));
}

bool MenuHandlers::has(const QString &itemName) const
{
    return m_handlers.contains(itemName);
}

bool MenuHandlers::run(const QString &itemName) const
{
    const auto handler = m_handlers.constFind(itemName);
    return handler != m_handlers.constEnd() && (*handler)();
}
