/*
 * Fills an AnalysisForm through its setters and reads the outcome back from the settings it builds
 * for an analysis and for an audit. A setter returns an optional refusal, so an empty one means
 * that the value was taken. One test runs a table of typed values through the setters; the others
 * check which settings and which applicable fields follow from what was chosen. No form outlives
 * its test, so the tests may run in any order.
 */
#include "calc/solve/analysis_form.h"

#include <QTest>

// The form that the window, the page and varnex-calc all fill: what it takes and refuses is what
// each of them takes and refuses, and its rules (the audit's starts) hold for all three.

Q_DECLARE_METATYPE(FormField)

class TestAnalysisForm : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a _data slot first, then calls the slot of the same name once for each row, so
    // the two names must keep matching.
    void takesOrRefuses_data();
    void takesOrRefuses();
    void choosesByTheCataloguesNames();
    void anAuditMakesItsOwnStartsUnlessChosen();
    void appliesWhatTheRotationTakes();
};

void TestAnalysisForm::takesOrRefuses_data()
{
    QTest::addColumn<FormField>("field");
    QTest::addColumn<QString>("given"); // as typed; "number:X" for a number field's value
    QTest::addColumn<QString>("refused"); // "", "out of range" or "not one"

    // Converts to QString here because QFETCH needs the very types that the columns were declared
    // with.
    const auto row = [](const char *name, FormField field, const char *given, const char *refused) {
        QTest::newRow(name) << field << QString(given) << QString(refused);
    };
    row("gamma", FormField::Gamma, "-0.5", "");
    row("gamma at its ends", FormField::Gamma, "-100", "");
    row("gamma above 1", FormField::Gamma, "1.5", "out of range");
    row("gamma in words", FormField::Gamma, "half", "not one");
    row("gamma with a tail", FormField::Gamma, "0.5x", "not one");
    row("gamma as a number", FormField::Gamma, "number:1", "");
    row("gamma not a number", FormField::Gamma, "number:nan", "not one");
    row("epsilon 0", FormField::Epsilon, "0", "out of range");
    row("epsilon", FormField::Epsilon, "1e-3", "");
    row("power 11", FormField::PromaxPower, "number:11", "out of range");
    row("starts", FormField::Starts, "100000", "");
    row("starts beyond", FormField::Starts, "100001", "out of range");
    // A whole number too large for any integer type still counts as a number, so it is out of
    // range. The seed differs: one past its largest value is "not one".
    row("starts beyond any number", FormField::Starts, "99999999999999999999999", "out of range");
    row("starts with a sign", FormField::Starts, "+5", "not one");
    row("starts not whole", FormField::Starts, "number:2.5", "not one");
    row("starts from an empty number field", FormField::Starts, "number:nan", "not one");
    row("redrawings", FormField::Redrawings, "0", "");
    row("redrawings -1", FormField::Redrawings, "number:-1", "out of range");
    // This is 2^64 - 1, the largest value of an unsigned 64-bit integer; the next row adds 1.
    row("the largest seed", FormField::Seed, "18446744073709551615", "");
    row("a seed beyond", FormField::Seed, "18446744073709551616", "not one");
    row("a seed with a sign", FormField::Seed, "-1", "not one");
    row("an extraction", FormField::Extraction, "paf", "");
    row("no extraction", FormField::Extraction, "pca", "not one");
    row("a rotation", FormField::Rotation, "geomin", "");
    row("no rotation of that name", FormField::Rotation, "oblique", "not one");
    row("a name in capitals", FormField::Rotation, "Varimax", "not one");
    row("a target", FormField::PromaxTarget, "normalized", "");
    row("a second-order method", FormField::SecondOrder, "ml", "");
    row("no such method", FormField::SecondOrder, "pa", "not one");
}

void TestAnalysisForm::takesOrRefuses()
{
    QFETCH(FormField, field);
    QFETCH(QString, given);
    QFETCH(QString, refused);
    AnalysisForm form;
    const CorrelationsRequest before = form.analysisSettings();
    std::optional<FormRefusal> refusal;
    const std::string text = given.toStdString();
    // "number:2.5" loses its seven-character prefix and goes in as the double 2.5; without the
    // prefix the text itself is given.
    if (given.startsWith("number:"))
        refusal = form.setNumber(field, given.mid(7) == "nan" ? std::nan("") : given.mid(7).toDouble());
    else if (field == FormField::Seed)
        refusal = form.setSeed(text);
    else if (field == FormField::Extraction || field == FormField::Rotation || field == FormField::PromaxTarget
             || field == FormField::SecondOrder)
        refusal = form.choose(field, text);
    else
        refusal = form.setNumber(field, std::string_view(text));
    QCOMPARE(refusal.has_value(), !refused.isEmpty());
    // A row whose value is taken ends here; what follows reads the refusal, which must not be done
    // on an empty optional.
    if (!refusal)
        return;
    QCOMPARE(refusal->field, field);
    QCOMPARE(refusal->outOfRange, refused == "out of range");
    // A refused value leaves the form as it was.
    const CorrelationsRequest after = form.analysisSettings();
    QCOMPARE(after.rotation.gamma, before.rotation.gamma);
    QCOMPARE(after.rotation.epsilon, before.rotation.epsilon);
    QCOMPARE(after.rotation.starts, before.rotation.starts);
    QCOMPARE(after.rotation.seed, before.rotation.seed);
    // The methods are compared as ints, so that a failure prints their values.
    QCOMPARE(int(after.rotation.method), int(before.rotation.method));
    QCOMPARE(int(after.extraction), int(before.extraction));
}

void TestAnalysisForm::choosesByTheCataloguesNames()
{
    // Every name each list offers is taken, and chooses the method of its row.
    for (const RotationRow &row : rotationRows()) {
        AnalysisForm form;
        QVERIFY(!form.choose(FormField::Rotation, row.name));
        QCOMPARE(int(form.analysisSettings().rotation.method), int(row.method));
    }
    for (const ExtractionRow &row : extractionRows()) {
        AnalysisForm form;
        QVERIFY(!form.choose(FormField::Extraction, row.name));
        QCOMPARE(int(form.analysisSettings().extraction), int(row.method));
    }
    // Pins the whole wording, so a method added to the list or a changed limit on starts must be
    // changed here as well.
    QCOMPARE(QString::fromStdString(fieldTakes(FormField::Rotation)),
             "oblimin, quartimin, geomin, promax, varimax or none");
    QCOMPARE(QString::fromStdString(fieldTakes(FormField::Starts)), "a whole number from 0 to 100000");
}

void TestAnalysisForm::anAuditMakesItsOwnStartsUnlessChosen()
{
    AnalysisForm form;
    QCOMPARE(form.analysisSettings().rotation.starts, RotationSettings{}.starts);
    QCOMPARE(form.auditSettings().rotation.starts, kAuditStarts);
    // Chosen, even as many as an analysis makes unasked, they are the audit's too.
    QVERIFY(!form.setNumber(FormField::Starts, double(RotationSettings{}.starts)));
    QCOMPARE(form.auditSettings().rotation.starts, RotationSettings{}.starts);
    QVERIFY(!form.setNumber(FormField::Starts, std::string_view("7")));
    QCOMPARE(form.analysisSettings().rotation.starts, 7);
    QCOMPARE(form.auditSettings().rotation.starts, 7);
}

void TestAnalysisForm::appliesWhatTheRotationTakes()
{
    // One form goes through all the rotations in turn, so each choice must also undo what applied
    // to the one before.
    AnalysisForm form;
    QVERIFY(form.applies(FormField::Gamma));
    QVERIFY(!form.applies(FormField::Epsilon));
    QVERIFY(form.applies(FormField::SecondOrder));
    form.choose(FormField::Rotation, "promax");
    QVERIFY(form.applies(FormField::PromaxPower) && form.applies(FormField::PromaxTarget) && !form.applies(FormField::Gamma));
    form.choose(FormField::Rotation, "varimax");
    // Varimax keeps the factors uncorrelated, which leaves a second-order analysis nothing to work
    // on.
    QVERIFY(form.applies(FormField::Starts) && !form.applies(FormField::SecondOrder));
    form.choose(FormField::Rotation, "none");
    QVERIFY(!form.applies(FormField::Starts) && !form.applies(FormField::Kaiser));
    QVERIFY(form.applies(FormField::Seed)); // parallel analysis's simulations take it
}

// Makes a main without an application object. The moc file has to be included because the class
// with Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(TestAnalysisForm)
#include "tst_analysis_form.moc"
