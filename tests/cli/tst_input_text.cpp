#include "cli/input_text.h"

#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A stream that gives `bytes` ones, then either its end or a read error (EIO), as a failing disk
// or a broken pipe would.
struct FailingSource {
    std::size_t bytes;
    bool failAtEnd;
    std::size_t given = 0;
};

ssize_t readSource(void *cookie, char *buffer, size_t size)
{
    auto *source = static_cast<FailingSource *>(cookie);
    const std::size_t count = std::min(size, source->bytes - source->given);
    if (count == 0 && source->failAtEnd) {
        errno = EIO;
        return -1;
    }
    std::memset(buffer, '1', count);
    source->given += count;
    return static_cast<ssize_t>(count);
}

std::FILE *openSource(FailingSource &source)
{
    return fopencookie(&source, "r", cookie_io_functions_t{readSource, nullptr, nullptr, nullptr});
}

} // namespace

class TestInputText : public QObject {
    Q_OBJECT

private slots:
    void readsAllOrNothing_data();
    void readsAllOrNothing();
};

void TestInputText::readsAllOrNothing_data()
{
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("failAtEnd");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QByteArray>("failure"); // empty: the whole text is read

    QTest::newRow("whole stream") << qsizetype(200'000) << false << qsizetype(1 << 20) << QByteArray();
    QTest::newRow("empty stream") << qsizetype(0) << false << qsizetype(1 << 20) << QByteArray();
    QTest::newRow("read error after some bytes")
        << qsizetype(100'000) << true << qsizetype(1 << 20)
        << QByteArray("cannot read standard input: Input/output error");
    QTest::newRow("read error at once") << qsizetype(0) << true << qsizetype(1 << 20)
                                        << QByteArray("cannot read standard input: Input/output error");
    QTest::newRow("exactly the limit") << qsizetype(1 << 20) << false << qsizetype(1 << 20) << QByteArray();
    QTest::newRow("one byte over the limit")
        << qsizetype((1 << 20) + 1) << false << qsizetype(1 << 20)
        << QByteArray("standard input is too large for a matrix text: it holds more than the 1048576 bytes (1 MiB) "
                      "that a matrix text may hold.");
}

void TestInputText::readsAllOrNothing()
{
    QFETCH(qsizetype, bytes);
    QFETCH(bool, failAtEnd);
    QFETCH(qsizetype, limit);
    QFETCH(QByteArray, failure);

    FailingSource source{std::size_t(bytes), failAtEnd};
    std::FILE *stream = openSource(source);
    QVERIFY(stream);
    const auto read = readStream(stream, "standard input", std::size_t(limit));
    std::fclose(stream);

    if (failure.isEmpty()) {
        QVERIFY(std::holds_alternative<std::string>(read));
        QCOMPARE(qsizetype(std::get<std::string>(read).size()), bytes);
    } else {
        QVERIFY(std::holds_alternative<InputFailure>(read));
        QCOMPARE(QByteArray::fromStdString(std::get<InputFailure>(read).message), failure);
    }
}

QTEST_GUILESS_MAIN(TestInputText)
#include "tst_input_text.moc"
