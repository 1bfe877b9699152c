#include "windows/picture_canvas.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PictureCanvas::setBackdrop(const QPixmap &picture)
{
    m_backdrop = picture;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent *)
{
    if (m_backdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
}

void PictureCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&PictureCanvas::mousePressed))) {
        event->ignore(); // a canvas without a handler leaves the press to the window
        return;
    }
    emit mousePressed(event->position().toPoint());
}
