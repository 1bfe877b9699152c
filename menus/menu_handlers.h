#pragma once

#include <QHash>
#include <QString>

#include <functional>

// Handlers bound to menu items by item name. A handler returns true when it has dealt with the
// command, so that it goes no further; false passes it on to the application object's handler.
class MenuHandlers {
public:
    using Handler = std::function<bool()>;

    void bind(const QString &itemName, Handler handler);
    bool has(const QString &itemName) const;
    // Runs the handler bound to the item; false when there is none.
    bool run(const QString &itemName) const;

private:
    QHash<QString, Handler> m_handlers;
};
