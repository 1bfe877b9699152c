#pragma once

#include <QByteArray>
#include <QScrollArea>

#include <optional>

class QSvgRenderer;

// An SVG picture in a scroll area: scaled to fit the area (its proportions kept) until it is
// zoomed, then at that scale with scroll bars.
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

private:
    class Canvas;
    void layOut();

    QByteArray m_svg;
    QSvgRenderer *m_renderer = nullptr;
    Canvas *m_canvas = nullptr;
    std::optional<double> m_scale; // none: fit
};
