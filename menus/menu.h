#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar that every window shows. Its items are one set of actions, built on first use and
// kept until the program ends; each window gets its own QMenuBar widget holding those actions.
// Before a menu opens or a shortcut is acted on, every item without automatic enabling is
// disabled and the window in front enables what it wants. A chosen command goes to the focused
// text control (Undo, Cut, Copy, Paste), else to the front window's handler, then to the
// application object's; Quit also ends the program by itself.
class Menu : public QObject {
    Q_OBJECT

public:
    static Menu &instance();

    // A menu bar for `window` holding the shared items, set as the window's menu bar.
    QMenuBar *createBar(QWidget *window);

    // The item of that name in `bar`, top-level menus included; nullptr if there is none.
    static QAction *findItem(const QMenuBar *bar, const QString &name);

    // Disables every item without automatic enabling, then runs the front window's enabling step.
    void enableForFrontWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TopLevelMenu {
        QString name;
        QString caption;
        QList<QAction *> items;
    };

    Menu();
    // The four building steps, one per top-level menu, in order.
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
    QAction *addItem(TopLevelMenu &menu, const QString &name, const QString &caption, const QString &shortcut,
                     bool automaticEnabling);

    void dispatch(const QString &itemName);
    static bool sendToFocusedText(const QString &itemName);

    QList<TopLevelMenu> m_menus;
    QList<QAction *> m_manuallyEnabled;
};
