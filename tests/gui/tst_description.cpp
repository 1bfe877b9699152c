#include "windows/window_instances.h"
#include "fixtures/worked_example.h"
#include "gui/gui_test.h"
#include "resources/help_text.h"
#include "windows/description_wnd.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

QStringList helpLines()
{
    return helpText().split("\r\n");
}

} // namespace

class TestDescription : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void helpTextHasItsLinesAndLineEnds();
    void quotedLines_data();
    void quotedLines();
    void blankLinesSeparateTheBlocks();
    void diagramColumns_data();
    void diagramColumns();
    void workedExample();
    void windowSettings();
    void onlyTheTitleIsBold();
    void textCannotBeChanged();
    void areaFollowsTheWindowsSize();
};

void TestDescription::cleanup()
{
    destroyAllWindows();
}

void TestDescription::helpTextHasItsLinesAndLineEnds()
{
    const QString text = helpText();
    QCOMPARE(helpLines().size(), 93);
    QCOMPARE(text.count("\r\n"), 92);
    QCOMPARE(text.count('\n'), 92); // no line end other than CR LF
    QCOMPARE(text.count('\r'), 92);
    QVERIFY(!text.endsWith('\n'));
}

void TestDescription::quotedLines_data()
{
    QTest::addColumn<int>("line"); // counted from 1
    QTest::addColumn<QString>("text");

    QTest::newRow("title") << 1 << "Varnex";
    QTest::newRow("Input") << 21 << "Input";
    QTest::newRow("input rule") << 22
        << "Simply enter the pattern matrix for the first- and second-order factors. Input must be in text. That is, "
           "the numbers are entered in text with a space or tab separating each number and each line ended by a "
           "carriage return. Two matrices of data must be entered:";
    QTest::newRow("first matrix") << 23
        << "1.  The pattern matrix from the first-order oblique factor solution. This will be of size (v, f) where v "
           "is the number of variables and f the number of first-order factors.";
    QTest::newRow("second matrix") << 24
        << "2.  The pattern matrix from the second-order oblique factor solution. This will be of size (f, F) where f "
           "is the number of first-order factors and F is the number of second-order factors.";
    QTest::newRow("limits") << 28
        << "There can be from 4  to 99 variables. The number of first order factors must range from 2 to 10.";
    QTest::newRow("Operation") << 31 << "Operation of Varnex Program";
    QTest::newRow("P1") << 34 << "The first-order pattern matrix (P1):";
    QTest::newRow("P2") << 51 << "The second-order pattern matrix (P2):";
    QTest::newRow("results") << 58 << "The first-order factor loadings resulting from P1 x P2:";
    QTest::newRow("copy note, with its final space") << 75
        << "If desired, these first-order loadings can be copied and pasted into another document. ";
    QTest::newRow("Caution") << 77 << "Caution";
    QTest::newRow("caution text") << 78
        << "Pay careful attention to the output for its consistency and reasonableness. Also, carefully review the "
           "output to ensure that what was read by the program is accurate.";
    QTest::newRow("References") << 81 << "References";
    QTest::newRow("separator") << 88 << QString(59, '*');
}

void TestDescription::quotedLines()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QCOMPARE(helpLines().at(line - 1), text);
}

void TestDescription::blankLinesSeparateTheBlocks()
{
    const QList<int> blank{2,  4,  12, 13, 15, 17, 19, 20, 25, 27, 29, 30, 33,
                           50, 57, 74, 76, 79, 80, 83, 85, 87, 90, 92};
    const QStringList lines = helpLines();
    QList<int> found;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].isEmpty())
            found.append(i + 1);
    QCOMPARE(found, blank);
    QVERIFY(lines[25].endsWith("It is easy to miss a decimal point or to include a non-printing character, so be "
                               "careful and check the pasted data for accuracy before clicking the 'Calculate' button."));
    QVERIFY(lines[90].startsWith("Reference as:"));
    QVERIFY(lines[88].contains("the Varnex authors"));
}

void TestDescription::diagramColumns_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QString>("marks"); // the non-blank texts, separated by single spaces

    QTest::newRow("Second") << 5 << QList<int>{50} << "Second";
    QTest::newRow("upper branches") << 6 << QList<int>{34, 56, 72} << "/ | \\";
    QTest::newRow("lower branches") << 7 << QList<int>{33, 56, 73} << "/ | \\";
    QTest::newRow("first-order factors") << 8 << QList<int>{27, 33, 46, 62} << "First -1 First-2 First-3";
    QTest::newRow("variable branches 1") << 9 << QList<int>{27, 32, 38, 50, 55, 59, 70, 75, 80} << "/ | \\ / | \\ / | \\";
    QTest::newRow("variable branches 2") << 10 << QList<int>{26, 32, 39, 49, 55, 60, 69, 75, 81} << "/ | \\ / | \\ / | \\";
    QTest::newRow("variables") << 11 << QList<int>{24, 30, 36, 44, 49, 54, 61, 66, 72} << "A B C D E F G H I";
}

void TestDescription::diagramColumns()
{
    QFETCH(int, line);
    QFETCH(QList<int>, columns);
    QFETCH(QString, marks);

    const QString text = helpLines().at(line - 1);
    QVERIFY(!text.contains('\t'));
    QVERIFY(!text.endsWith(' '));
    QList<int> starts;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' '))
            starts.append(i);
    QCOMPARE(starts, columns);
    QCOMPARE(text.simplified(), marks);
}

void TestDescription::workedExample()
{
    const QStringList lines = helpLines();
    const QStringList pattern = QString(kExamplePattern).trimmed().split("\r\n");
    const QStringList loadings = QString(kExampleLoadings).trimmed().split("\r\n");
    const QStringList results = QString(kExampleResult).trimmed().split("\r\n");
    QCOMPARE(lines.mid(34, 15), pattern);
    QCOMPARE(lines.mid(51, 5), loadings);
    QCOMPARE(lines.mid(58, 15), results);
}

void TestDescription::windowSettings()
{
    startWorking();
    DescriptionWnd *window = instances::DescriptionWnd();
    QCOMPARE(window->windowTitle(), "Description");
    QCOMPARE(window->centralWidget()->size(), QSize(450, 500));
    QCOMPARE(window->minimumSize(), QSize(64, 64));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QTextEdit *area = window->DescribeFld2();
    QCOMPARE(area->geometry(), QRect(-1, -1, 452, 485));
    QVERIFY(area->isReadOnly());
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(area->toPlainText(), helpText().replace("\r\n", "\n"));
}

void TestDescription::onlyTheTitleIsBold()
{
    startWorking();
    for (int build = 0; build < 2; ++build) { // a window built again styles its title again
        QPointer<DescriptionWnd> window = instances::DescriptionWnd();
        const QTextDocument *document = window->DescribeFld2()->document();
        QStringList bold;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                if (fragment.fragment().charFormat().fontWeight() >= QFont::Bold)
                    bold.append(fragment.fragment().text());
        QCOMPARE(bold, QStringList{"Varnex"});
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }
}

void TestDescription::textCannotBeChanged()
{
    startWorking();
    DescriptionWnd *window = instances::DescriptionWnd();
    QTextEdit *area = window->DescribeFld2();
    area->setFocus();
    QTest::keyClicks(area, "typed");
    QTest::keyClick(area, Qt::Key_Backspace);
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area->toPlainText(), helpText().replace("\r\n", "\n"));
}

void TestDescription::areaFollowsTheWindowsSize()
{
    startWorking();
    DescriptionWnd *window = instances::DescriptionWnd();
    window->resize(700, 300);
    QTRY_COMPARE(window->DescribeFld2()->geometry(),
                 QRect(-1, -1, window->centralWidget()->width() + 2, window->centralWidget()->height() - 15));
    QVERIFY(!window->DescribeFld2()->horizontalScrollBar()->isVisible());
}

VARNEX_GUI_TEST_MAIN(TestDescription)
#include "tst_description.moc"
