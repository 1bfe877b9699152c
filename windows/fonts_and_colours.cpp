#include "windows/fonts_and_colours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

// "System" is the user-interface font of the desktop the layout was drawn for; Liberation Sans
// has its widths, so the prompts fit their boxes. The desktop's own font stands in without it.
QFont systemFont(int size, FontWeight weight)
{
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), font.family()});
    font.setPixelSize(size);
    font.setBold(weight == FontWeight::Bold);
    return font;
}

QFont courierFont(int size)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("Courier New"), QStringLiteral("Courier")});
    font.setStyleHint(QFont::TypeWriter); // any monospaced face where none of these is installed
    font.setPixelSize(size);
    return font;
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void useBlackOnWhite(QWidget *textControl)
{
    QPalette palette = textControl->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    textControl->setPalette(palette);
}
