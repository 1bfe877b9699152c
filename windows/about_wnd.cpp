#include "windows/about_wnd.h"

#include "windows/window_instances.h"
#include "resources/picture_library.h"
#include "windows/control_wnd.h"
#include "windows/fonts_and_colours.h"
#include "windows/picture_canvas.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize kContentSize{420, 300};
// The notice keeps its distance to all four edges: one pixel in from the left, flush with the
// right, 281 from the top and two pixels past the bottom.
constexpr QMargins kNoticeMargins{1, 281, 0, -2};

bool isBareModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

PictureCanvas *createCanvas(QWidget *parent, const char *name, const QPixmap &picture, QRect geometry)
{
    auto *canvas = new PictureCanvas(parent);
    canvas->setObjectName(name);
    canvas->setBackdrop(picture);
    canvas->setGeometry(geometry);
    return canvas;
}

} // namespace

AboutWnd::AboutWnd()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

void AboutWnd::Layout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    attachMenu(this);
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(false); // shown with the non-blocking show; nothing waits for it
    auto *content = new QWidget(this);
    content->setObjectName("content");
    fillBackground(content, kWindowBlue);
    content->installEventFilter(this);
    layout->addWidget(content);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kContentSize.width(), kContentSize.height() + layout->menuBar()->sizeHint().height());
}

void AboutWnd::CreateControls()
{
    QWidget *content = findChild<QWidget *>("content");

    auto *notice = new QLabel(QString::fromUtf8("Copyright \xC2\xA9 2026 the Varnex authors"), content);
    notice->setObjectName("StaticText5");
    notice->setGeometry(QRect(QPoint(0, 0), kContentSize).marginsRemoved(kNoticeMargins));
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->setFont(systemFont(9));
    notice->setTextInteractionFlags(Qt::NoTextInteraction);
    fillBackground(notice, kWindowBlue);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, QColor(0x90, 0x00, 0x00));
    notice->setPalette(palette);

    createCanvas(content, "Canvas1", pictures::VX150(), {132, 66, 156, 158});
    createCanvas(content, "Canvas3", pictures::varn(), {105, 23, 206, 86});
    createCanvas(content, "Canvas4", pictures::nex(), {95, 196, 216, 67});

    auto *timer = new QTimer(this);
    timer->setObjectName("Timer1");
    timer->setInterval(kSplashMilliseconds);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    connect(timer, &QTimer::timeout, this, [this, timer] { Timer1_Action(timer); });
    timer->start();
}

QLabel *AboutWnd::StaticText5() const { return findChild<QLabel *>("StaticText5"); }
PictureCanvas *AboutWnd::Canvas1() const { return findChild<PictureCanvas *>("Canvas1"); }
PictureCanvas *AboutWnd::Canvas3() const { return findChild<PictureCanvas *>("Canvas3"); }
PictureCanvas *AboutWnd::Canvas4() const { return findChild<PictureCanvas *>("Canvas4"); }
QTimer *AboutWnd::Timer1() const { return findChild<QTimer *>("Timer1"); }

void AboutWnd::dismiss()
{
    instances::AboutWnd()->hide();
    showInFront(instances::ControlWnd());
}

void AboutWnd::Timer1_Action(QTimer *)
{
    dismiss();
}

bool AboutWnd::Event_KeyDown(const QString &)
{
    dismiss();
    return false;
}

bool AboutWnd::Event_MouseDown(qint64, qint64)
{
    dismiss();
    return false;
}

void AboutWnd::done(int result)
{
    setResult(result);
    hide();
}

void AboutWnd::keyPressEvent(QKeyEvent *event)
{
    // A modifier pressed alone is the start of a combination such as Ctrl+Q, not a key press.
    if (!isBareModifier(event->key()))
        Event_KeyDown(event->text());
    QDialog::keyPressEvent(event);
}

void AboutWnd::mousePressEvent(QMouseEvent *event)
{
    Event_MouseDown(qint64(event->position().x()), qint64(event->position().y()));
    QDialog::mousePressEvent(event);
}

void AboutWnd::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Closing the splash must not leave the program without a window: the calculator comes up.
    if (event->isAccepted() && !closingForQuit())
        showInFront(instances::ControlWnd());
}

bool AboutWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == findChild<QWidget *>("content") && event->type() == QEvent::Resize)
        if (QLabel *notice = StaticText5())
            notice->setGeometry(static_cast<QWidget *>(watched)->rect().marginsRemoved(kNoticeMargins));
    return QDialog::eventFilter(watched, event);
}
