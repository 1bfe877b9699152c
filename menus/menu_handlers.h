#pragma once

#include "menus/menu_items.h"

#include <functional>
#include <map>

// Handlers bound to menu items. A handler returns true when it has dealt with the command, so
// that it goes no further; false passes it on to the application object's handler.
class MenuHandlers {
public:
    using Handler = std::function<bool()>;

    void bind(MenuItem item, Handler handler);
    bool has(MenuItem item) const;
    // Runs the handler bound to the item; false when there is none.
    bool run(MenuItem item) const;

private:
    std::map<MenuItem, Handler> m_handlers;
};
