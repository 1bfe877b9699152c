#include "fixtures/worked_example.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestVarnexCalc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exitsWithItsStatuses_data();
    void exitsWithItsStatuses();

private:
    QTemporaryDir m_dir;
};

void TestVarnexCalc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const auto write = [this](const QString &name, const QByteArray &content) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("pattern.txt", kExamplePattern);
    write("loadings.txt", kExampleLoadings);
    write("short.txt", ".85\n.79\n");
}

void TestVarnexCalc::exitsWithItsStatuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error"); // the start of standard error

    const QByteArray result = QByteArray(kExampleResult).replace("\r\n", "\n");
    const QStringList example{"--variables", "15", "--factors", "5", "--pattern", "pattern.txt", "--loadings",
                              "loadings.txt"};
    QTest::newRow("worked example") << example << QByteArray() << 0 << result << QByteArray();
    QTest::newRow("equals form, pattern on standard input")
        << QStringList{"--variables=15", "--factors=5", "--pattern=-", "--loadings=loadings.txt"}
        << QByteArray(kExamplePattern) << 0 << result << QByteArray();
    QTest::newRow("stop message") << QStringList{"--variables", "3", "--factors", "5", "--pattern", "pattern.txt",
                                                 "--loadings", "loadings.txt"}
                                  << QByteArray() << 1 << QByteArray() << QByteArray("Variables must range from 4-99\n");
    QTest::newRow("matrix failure") << QStringList{"--variables", "15", "--factors", "5", "--pattern", "pattern.txt",
                                                   "--loadings", "short.txt"}
                                    << QByteArray() << 2 << QByteArray()
                                    << QByteArray("Expected 5 rows of 1 number; the text has 2.\n");
    QTest::newRow("missing option") << QStringList{"--variables", "15"} << QByteArray() << 64 << QByteArray()
                                    << QByteArray("varnex-calc: option '--factors' is missing");
    QTest::newRow("unknown option") << (QStringList{"--rows", "15"} + example) << QByteArray() << 64 << QByteArray()
                                    << QByteArray("varnex-calc: unknown option '--rows'");
    QTest::newRow("value missing") << QStringList{"--variables"} << QByteArray() << 64 << QByteArray()
                                   << QByteArray("varnex-calc: option '--variables' needs a value");
    QTest::newRow("both on standard input")
        << QStringList{"--variables", "15", "--factors", "5", "--pattern", "-", "--loadings", "-"} << QByteArray()
        << 64 << QByteArray() << QByteArray("varnex-calc: only one of the two matrices can come from standard input");
    QTest::newRow("unreadable file") << QStringList{"--variables", "15", "--factors", "5", "--pattern", "absent.txt",
                                                    "--loadings", "loadings.txt"}
                                     << QByteArray() << 66 << QByteArray()
                                     << QByteArray("varnex-calc: cannot read 'absent.txt'\n");
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << QByteArray("varnex-calc 2.0\n")
                             << QByteArray();
}

void TestVarnexCalc::exitsWithItsStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);

    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(VARNEX_CALC_PATH, arguments);
    QVERIFY(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardOutput(), output);
    const QByteArray standardError = process.readAllStandardError();
    QCOMPARE(standardError.left(error.size()), error);
    QCOMPARE(process.exitCode(), status);
}

QTEST_GUILESS_MAIN(TestVarnexCalc)
#include "tst_varnex_calc.moc"
