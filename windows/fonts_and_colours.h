#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The light blue of the calculator and About windows.
inline const QColor kWindowBlue{0xB1, 0xCF, 0xE6};

enum class FontWeight { Plain, Bold };

// The standard user-interface font ("System") at a design size. Design sizes are pixels, like
// every position and size in the windows, so that text keeps its place in the fixed layout.
QFont systemFont(int size, FontWeight weight = FontWeight::Plain);

// The monospaced font ("Courier") of the matrix fields, at a design size.
QFont courierFont(int size);

// Black text on white, as in every text field and area; for an area, also hides the selection
// while the area does not have the focus.
void useBlackOnWhite(QWidget *textControl);

// Fills the widget's background with `colour` before its children paint.
void fillBackground(QWidget *widget, const QColor &colour);
