#include "windows/picture_view.h"

#include <QBuffer>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The picture with an id on every group, so that the renderer can say where a group lies, and the
// title of each group that has one, by its id. Qt's renderer shows no titles itself.
std::pair<QByteArray, QList<std::pair<QString, QString>>> withGroupIds(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false); // the declarations are copied as the attributes they are
    QByteArray marked;
    QXmlStreamWriter writer(&marked);
    QList<std::pair<QString, QString>> titles;
    std::vector<std::pair<QString, QString>> open; // the open elements' names and ids, innermost last
    int groups = 0;
    bool inGroupTitle = false;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            continue;
        case QXmlStreamReader::StartElement: {
            writer.writeCurrentToken(reader);
            QString id = reader.attributes().value(QLatin1String("id")).toString();
            if (reader.name() == u"g" && id.isEmpty()) {
                id = QString("varnex-group-%1").arg(++groups);
                writer.writeAttribute("id", id);
            }
            inGroupTitle = reader.name() == u"title" && !open.empty() && open.back().first == u"g";
            if (inGroupTitle)
                titles.append({open.back().second, QString()});
            open.emplace_back(reader.name().toString(), id);
            continue;
        }
        case QXmlStreamReader::Characters:
            if (inGroupTitle)
                titles.back().second += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            inGroupTitle = false;
            if (!open.empty())
                open.pop_back();
            break;
        default:
            break;
        }
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError())
        return {svg, {}};
    return {marked, titles};
}

} // namespace

// Paints the picture over its whole rectangle, centred, its proportions kept; over a part with a
// title, the title is its tooltip.
class PictureView::Canvas : public QWidget {
public:
    Canvas(PictureView *view, QSvgRenderer *renderer) : QWidget(view), m_view(view), m_renderer(renderer)
    {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

    // Where the picture is painted.
    QRectF target() const
    {
        const QSizeF shown = QSizeF(m_renderer->defaultSize()).scaled(size(), Qt::KeepAspectRatio);
        return QRectF(QPointF((width() - shown.width()) / 2, 0), shown);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_renderer->isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&painter, target());
    }

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QPointF point = m_view->pictureAt(help->pos());
        const auto &titled = m_view->titledAreas();
        const auto under = std::find_if(titled.begin(), titled.end(),
                                        [&point](const TitledArea &part) { return part.area.contains(point); });
        if (under == titled.end()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), under->title, this, m_view->shownArea(under->area).toAlignedRect());
        }
        return true;
    }

private:
    PictureView *m_view;
    QSvgRenderer *m_renderer;
};

PictureView::PictureView(QWidget *parent) : QScrollArea(parent)
{
    m_renderer = new QSvgRenderer(this);
    m_canvas = new Canvas(this, m_renderer);
    setWidget(m_canvas);
    setBackgroundRole(QPalette::Base);
    layOut();
}

void PictureView::setPicture(const QByteArray &svg)
{
    m_svg = svg;
    const auto [marked, titles] = withGroupIds(svg);
    m_renderer->load(marked);
    m_titled.clear();
    for (const auto &[id, title] : titles)
        m_titled.append({m_renderer->boundsOnElement(id), title.simplified()});
    layOut();
    m_canvas->update();
}

QPointF PictureView::shownAt(QPointF point) const
{
    const QRectF target = m_canvas->target();
    const QSizeF picture = m_renderer->defaultSize();
    if (picture.isEmpty())
        return target.topLeft();
    return target.topLeft() + QPointF(point.x() * target.width() / picture.width(),
                                      point.y() * target.height() / picture.height());
}

QPointF PictureView::pictureAt(QPointF shown) const
{
    const QRectF target = m_canvas->target();
    const QSizeF picture = m_renderer->defaultSize();
    if (target.isEmpty())
        return {};
    const QPointF offset = shown - target.topLeft();
    return QPointF(offset.x() * picture.width() / target.width(), offset.y() * picture.height() / target.height());
}

QRectF PictureView::shownArea(const QRectF &area) const
{
    return QRectF(shownAt(area.topLeft()), shownAt(area.bottomRight()));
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
