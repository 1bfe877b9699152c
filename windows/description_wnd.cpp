#include "windows/description_wnd.h"

#include "windows/window_instances.h"
#include "resources/help_text.h"
#include "windows/control_wnd.h"
#include "windows/fonts_and_colours.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr QSize kContentSize{450, 500};
// The text area overhangs the left, top and right edges by one pixel and leaves a strip of
// 16 pixels at the bottom, whatever the window's size.
constexpr QMargins kAreaMargins{-1, -1, -1, 16};

} // namespace

DescriptionWnd::DescriptionWnd()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void DescriptionWnd::Layout()
{
    attachMenu(this);
    setWindowTitle("Description");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                   | Qt::CustomizeWindowHint);
    auto *content = new QWidget(this);
    content->setObjectName("content");
    content->installEventFilter(this);
    setCentralWidget(content);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kContentSize.width(), kContentSize.height() + menuBar()->sizeHint().height());
}

void DescriptionWnd::CreateControls()
{
    auto *area = new QTextEdit(centralWidget());
    area->setObjectName("DescribeFld2");
    area->setGeometry(QRect(QPoint(0, 0), kContentSize).marginsRemoved(kAreaMargins));
    area->setReadOnly(true);
    area->setAcceptRichText(false);
    area->setFont(systemFont(12));
    area->setLineWrapMode(QTextEdit::WidgetWidth);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFocusPolicy(Qt::ClickFocus); // not reached by Tab, but selectable for Copy
    useBlackOnWhite(area);
    area->setPlainText(helpText());
    DescribeFld2_Open(area);
}

QTextEdit *DescriptionWnd::DescribeFld2() const
{
    return findChild<QTextEdit *>("DescribeFld2");
}

void DescriptionWnd::DescribeFld2_Open(QTextEdit *area)
{
    // The title "Varnex" and its line end; in the document a line end is one character.
    QTextCursor title(area->document());
    title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    title.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    title.mergeCharFormat(bold);
}

bool DescriptionWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        if (QTextEdit *area = DescribeFld2())
            area->setGeometry(centralWidget()->rect().marginsRemoved(kAreaMargins));
    return QMainWindow::eventFilter(watched, event);
}

void DescriptionWnd::AddMenuHandlers()
{
    bindings().bind(MenuItem::ControlMenuItem, [this] { return showCalculatorFromMenu(); });
    bindings().bind(MenuItem::CloseMenuItem, [this] { return closeFromMenu(); });
}

void DescriptionWnd::Event_EnableMenuItems()
{
    ControlMenuItem()->setEnabled(true);
    CloseMenuItem()->setEnabled(true);
    EditCopy()->setEnabled(true);
}

bool DescriptionWnd::showCalculatorFromMenu()
{
    showInFront(instances::ControlWnd());
    return false;
}

bool DescriptionWnd::closeFromMenu()
{
    instances::DescriptionWnd()->close();
    return false;
}
