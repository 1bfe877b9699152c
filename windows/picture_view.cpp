#include "windows/picture_view.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

// Paints the picture over its whole rectangle, centred, its proportions kept.
class PictureView::Canvas : public QWidget {
public:
    Canvas(QSvgRenderer *renderer, QWidget *parent) : QWidget(parent), m_renderer(renderer)
    {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_renderer->isValid())
            return;
        const QSizeF picture = m_renderer->defaultSize();
        QSizeF target = picture.scaled(size(), Qt::KeepAspectRatio);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&painter, QRectF(QPointF((width() - target.width()) / 2, 0), target));
    }

private:
    QSvgRenderer *m_renderer;
};

PictureView::PictureView(QWidget *parent) : QScrollArea(parent)
{
    m_renderer = new QSvgRenderer(this);
    m_canvas = new Canvas(m_renderer, this);
    setWidget(m_canvas);
    setBackgroundRole(QPalette::Base);
    layOut();
}

void PictureView::setPicture(const QByteArray &svg)
{
    m_svg = svg;
    m_renderer->load(svg);
    layOut();
    m_canvas->update();
}

void PictureView::fit()
{
    m_scale.reset();
    layOut();
}

void PictureView::zoomBy(double factor)
{
    // From fit, zooming starts at the scale that fit showed.
    const QSizeF picture = m_renderer->defaultSize();
    double current = m_scale.value_or(picture.isEmpty() ? 1.0
                                                         : std::min(viewport()->width() / picture.width(),
                                                                    viewport()->height() / picture.height()));
    setScale(current * factor);
}

void PictureView::setScale(double scale)
{
    m_scale = std::clamp(scale, 0.1, 8.0);
    layOut();
}

void PictureView::layOut()
{
    setWidgetResizable(!m_scale);
    if (m_scale)
        m_canvas->resize((QSizeF(m_renderer->defaultSize()) * *m_scale).toSize());
    m_canvas->update();
}

QByteArray PictureView::png() const
{
    QImage image(m_renderer->defaultSize() * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
