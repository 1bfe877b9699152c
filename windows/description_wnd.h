#pragma once

#include "menus/menu_window.h"

#include <QMainWindow>

class QTextEdit;

// The built-in help: one read-only text area that fills the window, with the help text and its
// bold title.
class DescriptionWnd : public QMainWindow, public MenuWindow {
    Q_OBJECT

public:
    DescriptionWnd();

    QTextEdit *DescribeFld2() const;
    // Makes the title and its line end bold; runs once, when the text area opens.
    void DescribeFld2_Open(QTextEdit *area);

    void Event_EnableMenuItems() override;
    // Menu handlers, for the items ControlMenuItem and CloseMenuItem.
    bool showCalculatorFromMenu();
    bool closeFromMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
};
