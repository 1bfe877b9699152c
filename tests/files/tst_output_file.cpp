#include "files/output_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// What a write gave: "written", or the reason it failed.
QString outcome(const std::optional<std::string> &failure)
{
    return failure ? QString::fromStdString(*failure) : QString("written");
}

QByteArray path(const QString &name)
{
    return QFile::encodeName(name);
}

QByteArray contentOf(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void put(const QString &name, const QByteArray &content, mode_t mode = 0644)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(::chmod(path(name).constData(), mode), 0);
}

struct stat statusOf(const QString &name)
{
    struct stat status {};
    if (::lstat(path(name).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `action` in a child process, as the user nobody when the test runs as root and `asNobody`
// is set, and gives what it returned; "killed by signal N" when a signal ended it.
QString inChild(const std::function<QString()> &action, bool asNobody = false)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (asNobody && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(1);
        const QByteArray result = action().toUtf8();
        const bool sent = ::write(channel[1], result.constData(), size_t(result.size())) == result.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, count);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return QString("killed by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(result);
}

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void replacementKeepsModeOwnerAndGroup_data();
    void replacementKeepsModeOwnerAndGroup();
    void newFileTakesTheUmask_data();
    void newFileTakesTheUmask();
    void fileWithOtherNamesIsWrittenInPlace_data();
    void fileWithOtherNamesIsWrittenInPlace();
    void refusesWhatTheUserMayNotWrite();
    void anotherUsersFileKeepsItsOwner();
    void linksAreFollowedToTheFileTheyName_data();
    void linksAreFollowedToTheFileTheyName();
    void sizeLimitLeavesTheOldFile_data();
    void sizeLimitLeavesTheOldFile();
    void shortOfRoomLeavesTheOldContent_data();
    void shortOfRoomLeavesTheOldContent();
    void failedRenameLeavesNothing_data();
    void failedRenameLeavesNothing();
    void concurrentWritersEachLeaveAWholeFile();
    void writersInPlaceTakeTurns();
    void pipesAreWrittenAndNeverHang_data();
    void pipesAreWrittenAndNeverHang();
    void sameRegularFile_data();
    void sameRegularFile();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }

    std::optional<QTemporaryDir> m_dir;
};

void TestOutputFile::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // Open to the user nobody, for the tests that run as that user.
    QCOMPARE(::chmod(path(m_dir->path()).constData(), 0777), 0);
}

void TestOutputFile::replacementKeepsModeOwnerAndGroup_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("anotherOwner"); // nobody's file, written by root

    QTest::newRow("0600") << 0600 << false;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0666") << 0666 << false;
    QTest::newRow("0755") << 0755 << false;
    QTest::newRow("set-group-ID 02775") << 02775 << false;
    QTest::newRow("another user's 0644") << 0644 << true;
}

void TestOutputFile::replacementKeepsModeOwnerAndGroup()
{
    QFETCH(int, mode);
    QFETCH(bool, anotherOwner);

    const QString target = file("report.html");
    put(target, QByteArray(5000, 'o'), mode_t(mode));
    if (anotherOwner) {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(path(target).constData(), kNobody, kNobody), 0);
    }
    const struct stat before = statusOf(target);

    QCOMPARE(outcome(writeOutputFile(path(target).toStdString(), "new")), "written");
    QCOMPARE(contentOf(target), "new");
    const struct stat after = statusOf(target);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(entries(m_dir->path()), QStringList{"report.html"});
}

void TestOutputFile::newFileTakesTheUmask_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");

    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("077") << 077 << 0600;
    QTest::newRow("002") << 002 << 0664;
}

void TestOutputFile::newFileTakesTheUmask()
{
    QFETCH(int, umask);
    QFETCH(int, mode);

    const mode_t before = ::umask(mode_t(umask));
    const auto failure = writeOutputFile(path(file("new.csv")).toStdString(), "a,b\n");
    ::umask(before);
    QCOMPARE(outcome(failure), "written");
    QCOMPARE(int(statusOf(file("new.csv")).st_mode & 07777), mode);
    QCOMPARE(contentOf(file("new.csv")), "a,b\n");
}

void TestOutputFile::fileWithOtherNamesIsWrittenInPlace_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("a longer old file, cut to the new end") << QByteArray(5000, 'o') << QByteArray("new report");
    QTest::newRow("a shorter old file") << QByteArray("old") << QByteArray(70000, 'n');
    QTest::newRow("nothing to write") << QByteArray("old") << QByteArray();
}

// Every name goes on showing the file, which holds the new content and nothing of the old.
void TestOutputFile::fileWithOtherNamesIsWrittenInPlace()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, content);

    put(file("first.html"), old, 0640);
    QCOMPARE(::link(path(file("first.html")).constData(), path(file("second.html")).constData()), 0);
    QCOMPARE(outcome(writeOutputFile(path(file("first.html")).toStdString(), content.toStdString())), "written");
    QCOMPARE(contentOf(file("first.html")), content);
    QCOMPARE(contentOf(file("second.html")), content);
    QCOMPARE(statusOf(file("first.html")).st_nlink, nlink_t(2));
    QCOMPARE(int(statusOf(file("first.html")).st_mode & 07777), 0640);
    QCOMPARE(entries(m_dir->path()), (QStringList{"first.html", "second.html"}));
}

// As the shell's `>` refuses it: a user may not write a file without write permission, though
// the folder would let the file be replaced (root may; the user nobody may not).
void TestOutputFile::refusesWhatTheUserMayNotWrite()
{
    const QString target = file("read-only.html");
    put(target, "old", 0444);
    if (::geteuid() == 0)
        QCOMPARE(::chown(path(target).constData(), kNobody, kNobody), 0);
    const QString result =
        inChild([&] { return outcome(writeOutputFile(path(target).toStdString(), "new")); }, true);
    QCOMPARE(result, "Permission denied");
    QCOMPARE(contentOf(target), "old");
    QCOMPARE(entries(m_dir->path()), QStringList{"read-only.html"});
}

// A file that the user may write but not give away (root's, writable by all) is written in place:
// a replacement would be the user's.
void TestOutputFile::anotherUsersFileKeepsItsOwner()
{
    if (::geteuid() != 0)
        QSKIP("the file of another user is made by root");
    const QString target = file("shared.html");
    put(target, QByteArray(5000, 'o'), 0666);
    const QString result =
        inChild([&] { return outcome(writeOutputFile(path(target).toStdString(), "new")); }, true);
    QCOMPARE(result, "written");
    QCOMPARE(contentOf(target), "new");
    QCOMPARE(statusOf(target).st_uid, uid_t(0));
    QCOMPARE(int(statusOf(target).st_mode & 07777), 0666);
    QCOMPARE(entries(m_dir->path()), QStringList{"shared.html"});
}

void TestOutputFile::linksAreFollowedToTheFileTheyName_data()
{
    QTest::addColumn<QStringList>("links"); // name, then what it points to, for each link
    QTest::addColumn<QString>("target");    // the file written, made where it does not exist

    QTest::newRow("to an existing file") << QStringList{"link.html", "report.html"} << "report.html";
    QTest::newRow("to nothing yet") << QStringList{"link.html", "made.html"} << "made.html";
    QTest::newRow("to nothing, in a folder relative to the link")
        << QStringList{"sub/link.html", "../made.html"} << "made.html";
    QTest::newRow("through two links") << QStringList{"link.html", "sub/second", "sub/second", "made.html"}
                                       << "sub/made.html";
    QTest::newRow("absolute") << QStringList{"link.html", "ABSOLUTE/sub/made.html"} << "sub/made.html";
}

void TestOutputFile::linksAreFollowedToTheFileTheyName()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);

    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    put(file("report.html"), "old");
    for (int i = 0; i < links.size(); i += 2) {
        const QString pointsTo = QString(links[i + 1]).replace("ABSOLUTE", m_dir->path());
        QCOMPARE(::symlink(path(pointsTo).constData(), path(file(links[i])).constData()), 0);
    }
    QCOMPARE(outcome(writeOutputFile(path(file(links[0])).toStdString(), "new")), "written");
    QCOMPARE(contentOf(file(target)), "new");
    for (int i = 0; i < links.size(); i += 2)
        QVERIFY2(S_ISLNK(statusOf(file(links[i])).st_mode), qPrintable(links[i]));
    QCOMPARE(entries(m_dir->path() + "/sub").filter(".varnex-"), QStringList());
    QCOMPARE(entries(m_dir->path()).filter(".varnex-"), QStringList());
}

void TestOutputFile::sizeLimitLeavesTheOldFile_data()
{
    QTest::addColumn<QStringList>("names"); // the target's names, none for a new file

    QTest::newRow("a new file") << QStringList();
    QTest::newRow("a file replaced") << QStringList{"report.html"};
    QTest::newRow("a file with two names") << QStringList{"report.html", "second.html"};
}

// Past the process's limit on a file's size (SIGXFSZ at its default, which ends the process): the
// write fails with its reason, and nothing of it is left.
void TestOutputFile::sizeLimitLeavesTheOldFile()
{
    QFETCH(QStringList, names);

    if (!names.isEmpty())
        put(file(names[0]), QByteArray(3000, 'o'));
    for (const QString &name : names.mid(1))
        QCOMPARE(::link(path(file(names[0])).constData(), path(file(name)).constData()), 0);
    const QString result = inChild([&] {
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        return outcome(writeOutputFile(path(file("report.html")).toStdString(), std::string(20000, 'n')));
    });
    QCOMPARE(result, "File too large");
    for (const QString &name : names)
        QCOMPARE(contentOf(file(name)), QByteArray(3000, 'o'));
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(entries(m_dir->path()), sorted);
}

void TestOutputFile::shortOfRoomLeavesTheOldContent_data()
{
    QTest::addColumn<QString>("fileSystem"); // one of its own: tmpfs of 64 KiB, filled up, or ramfs
    QTest::addColumn<bool>("hardLinked");
    QTest::addColumn<QString>("result"); // what the write gave, then the folder's files

    const QString full = "No space left on device, filler, report.html kept";
    QTest::newRow("a full disk, replaced") << "tmpfs" << false << full;
    QTest::newRow("a full disk, in place") << "tmpfs" << true << full + ", second.html kept";
    QTest::newRow("no room can be reserved, in place")
        << "ramfs" << true
        << "its file system cannot reserve the room to write it in place (it has other names, or another owner), "
           "so it is left as it was, report.html kept, second.html kept";
}

// A file system of its own, mounted in a child's own view of the mounts (which needs root).
void TestOutputFile::shortOfRoomLeavesTheOldContent()
{
    QFETCH(QString, fileSystem);
    QFETCH(bool, hardLinked);
    QFETCH(QString, result);

    const QString folder = file("disk");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray old(3000, 'o');
    const QString actual = inChild([&]() -> QString {
        const QByteArray type = fileSystem.toUtf8();
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(type.constData(), path(folder).constData(), type.constData(), 0, "size=64k") != 0)
            return "no file system of its own";
        const QByteArray target = path(folder + "/report.html");
        put(folder + "/report.html", old);
        if (hardLinked && ::link(target.constData(), path(folder + "/second.html").constData()) != 0)
            return "no link";
        if (fileSystem == "tmpfs") {
            const int filler = ::open(path(folder + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
            const QByteArray block(4096, 'f');
            while (::write(filler, block.constData(), size_t(block.size())) > 0) {
            }
            ::close(filler);
        }
        QStringList seen{outcome(writeOutputFile(target.toStdString(), std::string(200000, 'n')))};
        for (const QString &name : entries(folder))
            seen << name + (name == "filler" ? QString() : contentOf(folder + "/" + name) == old ? " kept" : " lost");
        return seen.join(", ");
    });
    if (actual == "no file system of its own")
        QSKIP("mounting a file system needs root");
    QCOMPARE(actual, result);
}

void TestOutputFile::failedRenameLeavesNothing_data()
{
    QTest::addColumn<QStringList>("names"); // written, each with "new"; report.html cannot be renamed over
    QTest::addColumn<QString>("result");   // what the write gave, report.html's content, the folder's files

    const QString busy = "Device or resource busy, bound, ";
    QTest::newRow("the file") << QStringList{"report.html"} << "file 0: " + busy + "bound.html, link.html, report.html";
    QTest::newRow("a link to it") << QStringList{"link.html"} << "file 0: " + busy + "bound.html, link.html, report.html";
    // The renames go last, in order: the one before it is done.
    QTest::newRow("after another file") << QStringList{"first.html", "report.html"}
                                        << "file 1: " + busy + "bound.html, first.html, link.html, report.html";
}

// The last step fails: a file that is a mount point (another file bound over it, in a child's own
// view of the mounts, which needs root) cannot be renamed over. The failure is said, the file keeps
// its content, and no temporary file is left.
void TestOutputFile::failedRenameLeavesNothing()
{
    QFETCH(QStringList, names);
    QFETCH(QString, result);

    const QString folder = file("disk");
    QVERIFY(QDir().mkpath(folder));
    put(folder + "/report.html", "old");
    put(folder + "/bound.html", "bound");
    QCOMPARE(::symlink("report.html", path(folder + "/link.html").constData()), 0);
    const QString actual = inChild([&]() -> QString {
        const QByteArray target = path(folder + "/report.html");
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(path(folder + "/bound.html").constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
            return "no mount of its own";
        std::vector<std::string> paths;
        std::vector<OutputFile> files;
        for (const QString &name : names)
            paths.push_back(path(folder + "/" + name).toStdString());
        for (const std::string &each : paths)
            files.push_back({each, "new"});
        const auto failure = writeOutputFiles(files);
        QStringList seen{failure ? QString("file %1: %2").arg(failure->file).arg(QString::fromStdString(failure->reason))
                                 : QString("written")};
        seen << contentOf(folder + "/report.html");
        ::umount(target.constData());
        return (seen + entries(folder)).join(", ");
    });
    if (actual == "no mount of its own")
        QSKIP("mounting a file over another needs root");
    QCOMPARE(actual, result);
    QCOMPARE(contentOf(folder + "/report.html"), "old");
    if (names.contains("first.html"))
        QCOMPARE(contentOf(folder + "/first.html"), "new");
}

// Two writers at once, again and again: both succeed, and the file is one of the two contents,
// never a mixture.
void TestOutputFile::concurrentWritersEachLeaveAWholeFile()
{
    const std::string target = path(file("report.html")).toStdString();
    put(file("report.html"), "old");
    const std::string contents[] = {std::string(300000, 'a'), std::string(200000, 'b')};
    for (int round = 0; round < 40; ++round) {
        std::optional<std::string> failures[2];
        std::thread other([&] { failures[1] = writeOutputFile(target, contents[1]); });
        failures[0] = writeOutputFile(target, contents[0]);
        other.join();
        QCOMPARE(outcome(failures[0]), "written");
        QCOMPARE(outcome(failures[1]), "written");
        const QByteArray now = contentOf(file("report.html"));
        QVERIFY2(now == QByteArray::fromStdString(contents[0]) || now == QByteArray::fromStdString(contents[1]),
                 qPrintable(QString("round %1: %2 bytes").arg(round).arg(now.size())));
    }
    QCOMPARE(entries(m_dir->path()), QStringList{"report.html"});
}

// A file written in place waits for another writer in place (here the test, holding the lock
// that such a writer holds) to finish, rather than mixing their contents.
void TestOutputFile::writersInPlaceTakeTurns()
{
    const std::string target = path(file("report.html")).toStdString();
    put(file("report.html"), "old");
    QCOMPARE(::link(target.c_str(), path(file("second.html")).constData()), 0);
    const int other = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    QCOMPARE(::flock(other, LOCK_EX), 0);
    std::optional<std::string> failure;
    std::thread writer([&] { failure = writeOutputFile(target, "new"); });
    QTest::qSleep(300);
    const QByteArray meanwhile = contentOf(file("report.html"));
    ::close(other);
    writer.join();
    QCOMPARE(meanwhile, "old");
    QCOMPARE(outcome(failure), "written");
    QCOMPARE(contentOf(file("second.html")), "new");
}

void TestOutputFile::pipesAreWrittenAndNeverHang_data()
{
    QTest::addColumn<QString>("reader"); // none, all (reads to the end), early (one byte), stuck (reads nothing)
    QTest::addColumn<bool>("waits");     // as the shell, or never (a window)
    QTest::addColumn<QString>("result");

    QTest::newRow("read to the end") << "all" << true << "written";
    QTest::newRow("read to the end, by a window") << "all" << false << "written";
    QTest::newRow("a reader that stops early") << "early" << true << "Broken pipe";
    QTest::newRow("a reader that stops early, by a window") << "early" << false << "Broken pipe";
    QTest::newRow("no reader, by a window") << "none" << false << "no program is reading from this pipe";
    QTest::newRow("a reader that reads nothing, by a window")
        << "stuck" << false << QString("the program reading from it took nothing for %1 seconds").arg(kPatienceSeconds);
}

// A pipe is written as it is, without hanging a window; a reader that goes makes a failure, not
// the end of the program (this test would end with SIGPIPE).
void TestOutputFile::pipesAreWrittenAndNeverHang()
{
    QFETCH(QString, reader);
    QFETCH(bool, waits);
    QFETCH(QString, result);

    const QByteArray pipe = path(file("pipe"));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    const std::string content(1 << 20, 'p');
    int end = -1;
    int keeper = -1; // the test's own writer: the reader waits for the data and never meets the end too soon
    QByteArray read;
    std::thread reading;
    if (reader != "none") {
        // Opened before the writer comes, without waiting for it; then read waiting.
        end = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(end >= 0);
        QCOMPARE(::fcntl(end, F_SETFL, 0), 0);
        keeper = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(keeper >= 0);
    }
    if (reader == "all" || reader == "early") {
        reading = std::thread([&, end] {
            char buffer[65536];
            for (ssize_t count; (count = ::read(end, buffer, reader == "early" ? 1 : sizeof buffer)) > 0;) {
                read.append(buffer, count);
                if (reader == "early")
                    break;
            }
            ::close(end);
        });
    }
    QElapsedTimer clock;
    clock.start();
    const Waiting waiting = waits ? Waiting::AsTheShell : Waiting::Never;
    QCOMPARE(outcome(writeOutputFile(pipe.toStdString(), content, waiting)), result);
    QVERIFY(clock.elapsed() < (kPatienceSeconds + 5) * 1000);
    if (keeper >= 0)
        ::close(keeper);
    if (reading.joinable())
        reading.join();
    else if (end >= 0)
        ::close(end);
    if (reader == "all")
        QCOMPARE(read, QByteArray::fromStdString(content));
    QVERIFY(S_ISFIFO(statusOf(file("pipe")).st_mode));
}

void TestOutputFile::sameRegularFile_data()
{
    QTest::addColumn<QString>("first");  // a name in the folder, or "fd:NAME" for a descriptor open on it
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("one name") << "a.txt" << "a.txt" << true;
    QTest::newRow("by another path") << "./a.txt" << "a.txt" << true;
    QTest::newRow("a symbolic link") << "link.txt" << "a.txt" << true;
    QTest::newRow("another hard link") << "hard.txt" << "a.txt" << true;
    QTest::newRow("a descriptor open on it") << "fd:a.txt" << "a.txt" << true;
    QTest::newRow("two descriptors") << "fd:a.txt" << "fd:link.txt" << true;
    QTest::newRow("two files") << "a.txt" << "b.txt" << false;
    QTest::newRow("a descriptor on another file") << "fd:b.txt" << "a.txt" << false;
    QTest::newRow("a file that does not exist") << "absent.txt" << "absent.txt" << false;
    QTest::newRow("a device") << "/dev/null" << "/dev/null" << false;
    QTest::newRow("a device's descriptors") << "fd:/dev/null" << "fd:/dev/null" << false;
    QTest::newRow("a folder") << "." << "." << false;
}

void TestOutputFile::sameRegularFile()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);

    put(file("a.txt"), "a");
    put(file("b.txt"), "b");
    QCOMPARE(::symlink("a.txt", path(file("link.txt")).constData()), 0);
    QCOMPARE(::link(path(file("a.txt")).constData(), path(file("hard.txt")).constData()), 0);
    QVERIFY(QDir::setCurrent(m_dir->path()));
    std::vector<int> opened;
    const auto reference = [&](const QString &name) -> FileOrDescriptor {
        if (!name.startsWith("fd:"))
            return path(name).toStdString();
        opened.push_back(::open(path(name.mid(3)).constData(), O_RDONLY | O_CLOEXEC));
        return opened.back();
    };
    const bool actual = ::sameRegularFile(reference(first), reference(second));
    for (int descriptor : opened)
        ::close(descriptor);
    QCOMPARE(actual, same);
}

QTEST_APPLESS_MAIN(TestOutputFile)
#include "tst_output_file.moc"
