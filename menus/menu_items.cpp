#include "menus/menu_items.h"

#include <algorithm>

const std::vector<MenuItemEntry> &menuItemEntries()
{
    using Enabling = MenuItemEntry::Enabling;
    static const std::vector<MenuItemEntry> entries = {
#define VARNEX_MENU_TOP_LEVEL(name, caption)                                                                   \
    {MenuItem::name, true, #name, caption, QKeySequence(), Enabling::Automatic, QAction::NoRole},
#define VARNEX_MENU_ITEM(name, caption, keys, enabling, role)                                                  \
    {MenuItem::name, false, #name, caption, keys, Enabling::enabling, QAction::role},
        VARNEX_MENU_ITEMS(VARNEX_MENU_TOP_LEVEL, VARNEX_MENU_ITEM)
#undef VARNEX_MENU_TOP_LEVEL
#undef VARNEX_MENU_ITEM
    };
    return entries;
}

QString nameOf(MenuItem item)
{
    const auto &entries = menuItemEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [item](const MenuItemEntry &e) { return e.item == item; });
    return entry == entries.end() ? QString() : QString::fromLatin1(entry->name);
}

std::optional<MenuItem> menuItemNamed(const QString &name)
{
    const auto &entries = menuItemEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&name](const MenuItemEntry &e) { return name == QLatin1String(e.name); });
    return entry == entries.end() ? std::nullopt : std::optional(entry->item);
}
