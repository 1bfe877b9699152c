#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QScrollArea>
#include <QString>

#include <optional>

class QSvgRenderer;

// An SVG picture in a scroll area: scaled to fit the area (its proportions kept) until it is
// zoomed, then at that scale with scroll bars. What the picture gives a title of its own (a cut
// label's whole name) shows it as a tooltip, as a browser does.
class PictureView : public QScrollArea {
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(const QByteArray &svg);
    const QByteArray &picture() const { return m_svg; }

    // Fit to the area, or a scale (1 is 100 %).
    void fit();
    void zoomBy(double factor);
    void setScale(double scale);
    std::optional<double> scale() const { return m_scale; }

    // The picture as PNG, at twice its size for a sharp print.
    QByteArray png() const;

    // The parts of the picture that have a title, where they lie in the picture's own units.
    struct TitledArea {
        QRectF area;
        QString title;
    };
    const QList<TitledArea> &titledAreas() const { return m_titled; }
    // Where a point of the picture is shown, in the coordinates of the widget that shows it
    // (widget()), and back.
    QPointF shownAt(QPointF point) const;
    QPointF pictureAt(QPointF shown) const;
    QRectF shownArea(const QRectF &area) const;

private:
    class Canvas;
    void layOut();

    QByteArray m_svg;
    QList<TitledArea> m_titled;
    QSvgRenderer *m_renderer = nullptr;
    Canvas *m_canvas = nullptr;
    std::optional<double> m_scale; // none: fit
};
