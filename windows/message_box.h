#pragma once

class QString;
class QWidget;

// The program's one way to report a failure: a modal box with one line of text and an OK button.
void showMessage(QWidget *parent, const QString &text);
