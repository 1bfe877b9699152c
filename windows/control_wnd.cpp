#include "windows/control_wnd.h"

#include "calc/render/calculator_words.h"
#include "resources/picture_library.h"
#include "windows/failure_report.h"
#include "windows/fonts_and_colours.h"
#include "windows/matrix_field.h"
#include "windows/picture_canvas.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr QSize kContentSize{650, 560};

QPlainTextEdit *createMatrixField(QWidget *parent)
{
    auto *area = new MatrixField(parent);
    area->setFont(courierFont(11));
    area->setLineWrapMode(QPlainTextEdit::NoWrap); // a matrix row stays on one line
    area->setTabChangesFocus(false);               // a tab separates the numbers of a row
    // Tab stops every six characters keep the columns of a pasted matrix in view and aligned.
    area->setTabStopDistance(6 * QFontMetricsF(area->font()).horizontalAdvance(QLatin1Char('0')));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useBlackOnWhite(area);
    return area;
}

QLineEdit *createCountField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFont(systemFont(12));
    field->setMaxLength(2);
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    useBlackOnWhite(field);
    return field;
}

QLabel *createLabel(QWidget *parent, const QString &text, FontWeight weight)
{
    auto *label = new QLabel(text, parent);
    label->setFont(systemFont(12, weight));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Opaque: a label covers what lies under its box, as the overlapping layout expects.
    fillBackground(label, kWindowBlue);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QPushButton *createButton(QWidget *parent, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setFont(systemFont(12));
    button->setFocusPolicy(Qt::NoFocus); // the buttons are not reached by Tab
    return button;
}

PictureCanvas *createCanvas(QWidget *parent, const QPixmap &picture)
{
    auto *canvas = new PictureCanvas(parent);
    canvas->setBackdrop(picture);
    return canvas;
}

QString caption(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Later controls lie above earlier ones, which is the order Qt stacks siblings in.
enum class Visibility { Shown, Hidden };

void place(QWidget *control, const char *name, int left, int top, int width, int height,
           Visibility visibility = Visibility::Shown)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    control->setVisible(visibility == Visibility::Shown);
}

} // namespace

ControlWnd::ControlWnd()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void ControlWnd::Layout()
{
    attachMenu(this);
    setWindowTitle("Varnex");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto *content = new QWidget(this);
    content->setObjectName("content");
    content->setFixedSize(kContentSize);
    fillBackground(content, kWindowBlue);
    setCentralWidget(content);
    // The content is 650 × 560 below the menu bar, and the window cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ControlWnd::CreateControls()
{
    QWidget *content = centralWidget();

    auto *variables = createCountField(content);
    place(variables, "Nvariables", 194, 212, 40, 20);
    variables->setAccessibleName(QString::fromStdString(variableCountName()));
    variables->installEventFilter(this);

    auto *factors = createCountField(content);
    place(factors, "Nfactors", 545, 211, 40, 20);
    factors->setAccessibleName(QString::fromStdString(factorCountName()));
    factors->installEventFilter(this);

    auto *pattern = createMatrixField(content);
    place(pattern, "PmatrixFld", 20, 262, 260, 225);
    pattern->setAccessibleName(caption(kPatternCaption));
    // A pattern taken over from a correlation matrix is the field's content until it is edited.
    connect(pattern, &QPlainTextEdit::textChanged, this, [this] { m_analysisTaken.reset(); });
    pattern->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pattern, &QWidget::customContextMenuRequested, this, [this, pattern](QPoint at) {
        QMenu *menu = createPatternContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pattern->viewport()->mapToGlobal(at));
    });

    auto *loadings = createMatrixField(content);
    place(loadings, "FmatrixFld", 320, 262, 140, 225);
    loadings->setAccessibleName(caption(kLoadingsCaption));
    // An estimate taken over from the factor correlations is the field's content until it is edited.
    connect(loadings, &QPlainTextEdit::textChanged, this, [this] { m_loadingsEstimate.reset(); });
    loadings->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(loadings, &QWidget::customContextMenuRequested, this, [this, loadings](QPoint at) {
        QMenu *menu = createLoadingsContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(loadings->viewport()->mapToGlobal(at));
    });

    auto *result = createMatrixField(content);
    place(result, "SmatrixFld", 490, 262, 140, 225, Visibility::Hidden);
    // Its heading, stacked above it, covers its top 7 pixels: the text starts below them.
    result->document()->setDocumentMargin(8);
    result->setAccessibleName("Varnex Influence");
    result->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(result, &QWidget::customContextMenuRequested, this, [this, result](QPoint at) {
        QMenu *menu = createResultContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(result->viewport()->mapToGlobal(at));
    });

    // Clear is created first; Calculate is the default button, activated by Return.
    auto *clear = createButton(content, "Clear");
    place(clear, "ClearBtn", 556, 507, 80, 40);
    connect(clear, &QPushButton::clicked, this, [this, clear] { ClearBtn_Action(clear); });

    auto *calculate = createButton(content, "Calculate");
    place(calculate, "CalculateBtn", 20, 507, 80, 40);
    calculate->setDefault(true);
    connect(calculate, &QPushButton::clicked, this, [this, calculate] {
        runReportingFailures([this, calculate] {
            CalculateBtn_Action(calculate);
            return true;
        });
    });
    connect(variables, &QLineEdit::returnPressed, calculate, &QPushButton::click);
    connect(factors, &QLineEdit::returnPressed, calculate, &QPushButton::click);

    place(createLabel(content, QString::fromStdString(variableCountName() + ":"), FontWeight::Bold), "StaticText1", 20,
          211, 186, 20);
    place(createLabel(content, caption(kPatternCaption), FontWeight::Plain), "StaticText3", 20, 244, 186, 19);
    place(createLabel(content, "Varnex Influence", FontWeight::Plain), "VXtext", 490, 239, 147, 30,
          Visibility::Hidden);
    place(createLabel(content, caption(kLoadingsCaption), FontWeight::Plain), "StaticText4", 320, 244, 150, 20);
    place(createLabel(content, QString::fromStdString(factorCountName() + ":"), FontWeight::Bold), "StaticText6", 320,
          211, 240, 20);

    auto *help = createCanvas(content, pictures::Q());
    place(help, "helpBtn", 286, 499, 48, 48);
    help->setAccessibleName("Description");
    help->setCursor(Qt::PointingHandCursor);
    connect(help, &PictureCanvas::mousePressed, this,
            [this, help](QPoint at) { helpBtn_MouseDown(help, at.x(), at.y()); });

    place(createCanvas(content, pictures::VX150()), "Canvas1", 9, 9, 162, 159);
    place(createCanvas(content, pictures::VX()), "Canvas2", 209, 9, 393, 53);
    place(createCanvas(content, pictures::by()), "Canvas3", 226, 64, 359, 63);

    setTabOrder(variables, factors);
    setTabOrder(factors, pattern);
    setTabOrder(pattern, loadings);
    setTabOrder(loadings, result);
}

QLineEdit *ControlWnd::Nvariables() const { return findChild<QLineEdit *>("Nvariables"); }
QLineEdit *ControlWnd::Nfactors() const { return findChild<QLineEdit *>("Nfactors"); }
QPlainTextEdit *ControlWnd::PmatrixFld() const { return findChild<QPlainTextEdit *>("PmatrixFld"); }
QPlainTextEdit *ControlWnd::FmatrixFld() const { return findChild<QPlainTextEdit *>("FmatrixFld"); }
QPlainTextEdit *ControlWnd::SmatrixFld() const { return findChild<QPlainTextEdit *>("SmatrixFld"); }
QPushButton *ControlWnd::ClearBtn() const { return findChild<QPushButton *>("ClearBtn"); }
QPushButton *ControlWnd::CalculateBtn() const { return findChild<QPushButton *>("CalculateBtn"); }
QLabel *ControlWnd::StaticText1() const { return findChild<QLabel *>("StaticText1"); }
QLabel *ControlWnd::StaticText3() const { return findChild<QLabel *>("StaticText3"); }
QLabel *ControlWnd::VXtext() const { return findChild<QLabel *>("VXtext"); }
QLabel *ControlWnd::StaticText4() const { return findChild<QLabel *>("StaticText4"); }
QLabel *ControlWnd::StaticText6() const { return findChild<QLabel *>("StaticText6"); }
PictureCanvas *ControlWnd::helpBtn() const { return findChild<PictureCanvas *>("helpBtn"); }
PictureCanvas *ControlWnd::Canvas1() const { return findChild<PictureCanvas *>("Canvas1"); }
PictureCanvas *ControlWnd::Canvas2() const { return findChild<PictureCanvas *>("Canvas2"); }
PictureCanvas *ControlWnd::Canvas3() const { return findChild<PictureCanvas *>("Canvas3"); }
