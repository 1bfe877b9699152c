#include "menus/menu_handlers.h"

#include <utility>

void MenuHandlers::bind(MenuItem item, Handler handler)
{
    m_handlers.insert_or_assign(item, std::move(handler));
}

bool MenuHandlers::has(MenuItem item) const
{
    return m_handlers.count(item) != 0;
}

bool MenuHandlers::run(MenuItem item) const
{
    const auto handler = m_handlers.find(item);
    return handler != m_handlers.end() && handler->second();
}
