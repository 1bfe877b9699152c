#pragma once

#include <QPixmap>
#include <QWidget>

// A transparent area that shows a picture as its backdrop, drawn from its top-left corner, and
// reports mouse presses. It never takes the keyboard focus.
class PictureCanvas : public QWidget {
    Q_OBJECT

public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    void setBackdrop(const QPixmap &picture);
    QPixmap backdrop() const { return m_backdrop; }

signals:
    // Position in the canvas's own coordinates.
    void mousePressed(QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_backdrop;
};
