#pragma once

#include "menus/menu_window.h"

#include <QDialog>

class PictureCanvas;
class QLabel;
class QTimer;

// The splash at start and the About box afterwards: three pictures and a notice line. Its
// one-shot timer, any key or any mouse press hides it and brings up the calculator window.
class AboutWnd : public QDialog, public MenuWindow {
    Q_OBJECT

public:
    static constexpr int kSplashMilliseconds = 4000;

    AboutWnd();

    QLabel *StaticText5() const;
    PictureCanvas *Canvas1() const;
    PictureCanvas *Canvas3() const;
    PictureCanvas *Canvas4() const;
    QTimer *Timer1() const;

    void Timer1_Action(QTimer *timer);
    bool Event_KeyDown(const QString &key);
    bool Event_MouseDown(qint64 x, qint64 y);

    // The window is only ever hidden: Escape (reject) and accept hide it and never close it,
    // which would destroy it.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void dismiss();
};
