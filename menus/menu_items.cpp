#include "menus/menu_items.h"

#include <QMetaEnum>

QString nameOf(MenuItem item)
{
    return QString::fromLatin1(QMetaEnum::fromType<MenuItem>().valueToKey(static_cast<int>(item)));
}

std::optional<MenuItem> menuItemNamed(const QString &name)
{
    bool found = false;
    const int value = QMetaEnum::fromType<MenuItem>().keyToValue(name.toLatin1().constData(), &found);
    if (!found)
        return std::nullopt;
    return static_cast<MenuItem>(value);
}
