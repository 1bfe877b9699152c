#include "files/output_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>
#include <variant>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using Failure = std::optional<std::string>;

std::string reason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

// A name for a temporary file that no other run picks, killed or still writing: random, not
// derived from the target's name, and short enough beside a name of 255 bytes.
fs::path temporaryName()
{
    std::uint64_t number = 0;
    try {
        std::random_device random;
        number = (std::uint64_t(random()) << 32) ^ random();
    } catch (const std::exception &) {
        // Without a source of randomness the clock will do: the name is made exclusively anyway.
        number = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char name[40];
    std::snprintf(name, sizeof name, ".varnex-%016llx.part", static_cast<unsigned long long>(number));
    return name;
}

#ifndef _WIN32

constexpr int kMaxLinks = 40; // as many as the kernel follows in one path

// While a file is written, SIGPIPE (the reader of a pipe has gone) and SIGXFSZ (past the limit on
// a file's size) are held back for this thread, and one that the writing raised is taken off
// before they are let through again: the write fails with EPIPE or EFBIG, and the program goes on
// to say so instead of ending.
class WriteSignalsHeld {
public:
    WriteSignalsHeld()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGPIPE);
        sigaddset(&m_signals, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_before);
        sigpending(&m_pendingBefore);
    }
    ~WriteSignalsHeld()
    {
        const int error = errno;
        sigset_t pending;
        sigpending(&pending);
        for (int signal : {SIGPIPE, SIGXFSZ}) {
            const bool raisedHere = sigismember(&pending, signal) && !sigismember(&m_pendingBefore, signal);
            if (!raisedHere || sigismember(&m_before, signal))
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            const timespec now{};
            while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
        errno = error;
    }
    WriteSignalsHeld(const WriteSignalsHeld &) = delete;
    WriteSignalsHeld &operator=(const WriteSignalsHeld &) = delete;

private:
    sigset_t m_signals;
    sigset_t m_before;
    sigset_t m_pendingBefore;
};

// False, with errno set, when a write fails. A descriptor opened without blocking (a pipe, for a
// window) is waited for while it takes more, but never longer than kPatienceSeconds at a time.
bool writeAll(int descriptor, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written > 0) {
            content.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            errno = EIO;
            return false;
        } else if (errno == EAGAIN) {
            pollfd ready{descriptor, POLLOUT, 0};
            const int count = ::poll(&ready, 1, kPatienceSeconds * 1000);
            if (count == 0)
                errno = ETIMEDOUT;
            if (count == 0 || (count < 0 && errno != EINTR))
                return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The name that `path` comes to once the symbolic links at its end are followed, each read from
// its own folder as open() reads it: where a new file is made or the old one replaced.
std::optional<fs::path> followLinks(fs::path path)
{
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        if (links == kMaxLinks) {
            errno = ELOOP;
            return std::nullopt;
        }
        std::string target(std::size_t(status.st_size) + 1, '\0');
        ssize_t length = 0;
        while ((length = ::readlink(path.c_str(), target.data(), target.size())) == ssize_t(target.size()))
            target.resize(target.size() * 2);
        if (length < 0)
            return std::nullopt;
        target.resize(std::size_t(length));
        path = fs::path(target).is_absolute() ? fs::path(target) : path.parent_path() / target;
    }
}

// A device or a pipe, written as it is.
Failure writeDirectly(const std::string &path, std::string_view content, Waiting waiting, bool pipe)
{
    const int blocking = waiting == Waiting::Never ? O_NONBLOCK : 0;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | blocking);
    if (descriptor < 0 && pipe && errno == ENXIO)
        return std::string("no program is reading from this pipe");
    if (descriptor < 0)
        return reason(errno);
    bool done = writeAll(descriptor, content);
    int error = errno;
    if (::close(descriptor) != 0 && done)
        done = false, error = errno;
    if (done)
        return std::nullopt;
    if (error == ETIMEDOUT)
        return "the program reading from it took nothing for " + std::to_string(kPatienceSeconds) + " seconds";
    return reason(error);
}

// Room on the disk for `size` bytes of the file, from its start, taken before anything is written
// (the file's content and length stay as they are).
bool reserveRoom(int descriptor, std::size_t size)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (size == 0)
        return true;
#ifdef __linux__
    int result = 0;
    while ((result = ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, off_t(size))) != 0 && errno == EINTR) {
    }
    return result == 0;
#else
    (void)descriptor;
    errno = EOPNOTSUPP;
    return false;
#endif
}

#endif

// One file of a write, made ready: whatever can fail before the user sees a change has been tried.
// A regular file (or a new one) is written whole into its temporary file beside it, to be renamed
// over it; one written in place is open, locked and its room reserved; a device or a pipe is only
// looked at, to be written directly.
struct Prepared {
    enum class Way { Directly, InPlace, Renamed };
    Way way = Way::Renamed;
    std::string path;    // as the user named it
    fs::path partial;    // the temporary file, renamed over `target`
    fs::path target;
    int descriptor = -1; // in place: open and locked
    bool pipe = false;
};

// Undoes what preparing did: the temporary file removed, the file written in place let go.
void discard(Prepared &file)
{
#ifndef _WIN32
    if (file.descriptor >= 0)
        ::close(file.descriptor);
    file.descriptor = -1;
#endif
    if (!file.partial.empty()) {
        std::error_code ignored;
        fs::remove(file.partial, ignored);
    }
}

#ifndef _WIN32

// The file written in place keeps its inode, its names, its owner and its permissions: opened,
// locked (two runs writing in place take turns; a file system without locks is no reason to
// refuse) and the room for the whole content reserved.
std::variant<std::string, Prepared> prepareInPlace(const std::string &path, std::size_t size)
{
    Prepared file{Prepared::Way::InPlace, path, {}, {}, ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY), false};
    if (file.descriptor < 0)
        return reason(errno);
    while (::flock(file.descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!reserveRoom(file.descriptor, size)) {
        const int error = errno;
        discard(file);
        if (error == EOPNOTSUPP || error == ENOSYS)
            return std::string("its file system cannot reserve the room to write it in place (it has other names, or "
                               "another owner), so it is left as it was");
        return reason(error);
    }
    return file;
}

// The content in a new temporary file beside `target` (which is `old`, or does not exist yet),
// whole and on the disk; none where the file is to be written in place instead.
std::optional<std::variant<std::string, Prepared>> prepareReplacement(const std::string &path, const fs::path &target,
                                                                      const struct stat *old, std::string_view content)
{
    Prepared file{Prepared::Way::Renamed, path, {}, target, -1, false};
    for (int attempt = 0; attempt < 100 && file.descriptor < 0; ++attempt) {
        file.partial = target.parent_path() / temporaryName();
        // A new file is 0666 less the umask; a replacement is the owner's alone until it has the
        // old file's owner, group and bits.
        file.descriptor =
            ::open(file.partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, old ? 0600 : 0666);
        if (file.descriptor < 0 && errno != EEXIST)
            break;
    }
    if (file.descriptor < 0) {
        if (old && (errno == EACCES || errno == EPERM))
            return std::nullopt;
        return reason(errno);
    }
    const auto failed = [&](int error) -> std::optional<std::variant<std::string, Prepared>> {
        discard(file);
        return reason(error);
    };
    struct stat made {};
    if (old && (::fstat(file.descriptor, &made) != 0 || made.st_uid != old->st_uid || made.st_gid != old->st_gid)
        && ::fchown(file.descriptor, old->st_uid, old->st_gid) != 0) {
        discard(file);
        return std::nullopt;
    }
    if (!writeAll(file.descriptor, content))
        return failed(errno);
    // After the content: a write by a program without privileges takes the set-user-ID and
    // set-group-ID bits off.
    if (old && ::fchmod(file.descriptor, old->st_mode & 07777) != 0)
        return failed(errno);
    if (::fsync(file.descriptor) != 0)
        return failed(errno);
    const int closed = ::close(file.descriptor);
    file.descriptor = -1;
    if (closed != 0)
        return failed(errno);
    return file;
}

std::variant<std::string, Prepared> prepare(const std::string &path, std::string_view content)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return reason(errno);
        // Nothing there yet, or a link to nothing: the file is made where the links lead.
        const auto target = followLinks(path);
        if (!target)
            return reason(errno);
        return *prepareReplacement(path, *target, nullptr, content);
    }
    if (S_ISDIR(status.st_mode))
        return reason(EISDIR);
    if (!S_ISREG(status.st_mode))
        return Prepared{Prepared::Way::Directly, path, {}, {}, -1, S_ISFIFO(status.st_mode)};
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return reason(errno);
    if (status.st_nlink == 1) {
        // Replaced under the name that the links lead to, once that is known to be this very file
        // (the links of /proc/self/fd name no place to put a file).
        const auto target = followLinks(path);
        struct stat named {};
        if (target && ::lstat(target->c_str(), &named) == 0 && named.st_dev == status.st_dev
            && named.st_ino == status.st_ino)
            if (auto replacement = prepareReplacement(path, *target, &status, content))
                return std::move(*replacement);
    }
    return prepareInPlace(path, content.size());
}

// What the user sees changes here: the file renamed over the old one, written in place or directly.
Failure finish(Prepared &file, std::string_view content, Waiting waiting)
{
    switch (file.way) {
    case Prepared::Way::Directly:
        return writeDirectly(file.path, content, waiting, file.pipe);
    case Prepared::Way::InPlace: {
        const bool written = writeAll(file.descriptor, content) && ::ftruncate(file.descriptor, off_t(content.size())) == 0
            && ::fsync(file.descriptor) == 0;
        const int error = errno;
        const int closed = ::close(file.descriptor);
        file.descriptor = -1;
        if (!written || closed != 0)
            return reason(written ? errno : error);
        return std::nullopt;
    }
    case Prepared::Way::Renamed:
        if (::rename(file.partial.c_str(), file.target.c_str()) != 0) {
            const int error = errno;
            discard(file);
            return reason(error);
        }
        file.partial.clear();
        return std::nullopt;
    }
    return std::nullopt;
}

#else

// Windows: into a temporary file beside it, then renamed over it.
std::variant<std::string, Prepared> prepare(const std::string &path, std::string_view content)
{
    const fs::path target(path);
    std::error_code error;
    if (fs::is_directory(target, error))
        return reason(EISDIR);
    Prepared file{Prepared::Way::Renamed, path, target.parent_path() / temporaryName(), target, -1, false};
    std::FILE *stream = std::fopen(file.partial.string().c_str(), "wb");
    if (!stream)
        return reason(errno);
    bool done = std::fwrite(content.data(), 1, content.size(), stream) == content.size();
    done = std::fflush(stream) == 0 && done;
    const int streamError = errno;
    done = std::fclose(stream) == 0 && done;
    if (!done) {
        discard(file);
        return reason(streamError);
    }
    return file;
}

Failure finish(Prepared &file, std::string_view, Waiting)
{
    std::error_code error;
    fs::rename(file.partial, file.target, error);
    if (error) {
        discard(file);
        return reason(EIO);
    }
    file.partial.clear();
    return std::nullopt;
}

#endif

} // namespace

std::optional<OutputFailure> writeOutputFiles(const std::vector<OutputFile> &files, Waiting waiting)
{
#ifndef _WIN32
    const WriteSignalsHeld held;
#endif
    std::vector<Prepared> prepared;
    const auto failed = [&](std::size_t file, std::string why) {
        for (Prepared &each : prepared)
            discard(each);
        return OutputFailure{file, std::move(why)};
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto made = prepare(files[i].path, files[i].content);
        if (auto *why = std::get_if<std::string>(&made))
            return failed(i, std::move(*why));
        prepared.push_back(std::move(std::get<Prepared>(made)));
    }
    // What cannot be taken back goes first, so that a device or a pipe that fails leaves every
    // file as it was; the renames, which fail only when the folder changes meanwhile, go last.
    for (const Prepared::Way way : {Prepared::Way::Directly, Prepared::Way::InPlace, Prepared::Way::Renamed})
        for (std::size_t i = 0; i < prepared.size(); ++i)
            if (prepared[i].way == way)
                if (auto why = finish(prepared[i], files[i].content, waiting))
                    return failed(i, std::move(*why));
    return std::nullopt;
}

std::optional<std::string> writeOutputFile(const std::string &path, std::string_view content, Waiting waiting)
{
    if (auto failure = writeOutputFiles({{path, content}}, waiting))
        return std::move(failure->reason);
    return std::nullopt;
}

bool sameRegularFile(const FileOrDescriptor &first, const FileOrDescriptor &second)
{
#ifndef _WIN32
    const auto regular = [](const FileOrDescriptor &file, struct stat &status) {
        const int result = std::holds_alternative<int>(file) ? ::fstat(std::get<int>(file), &status)
                                                              : ::stat(std::get<std::string>(file).c_str(), &status);
        return result == 0 && S_ISREG(status.st_mode);
    };
    struct stat one {};
    struct stat other {};
    return regular(first, one) && regular(second, other) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
#else
    // Windows gives no file numbers for descriptors: names alone are compared.
    const auto *one = std::get_if<std::string>(&first);
    const auto *other = std::get_if<std::string>(&second);
    std::error_code error;
    return one && other && fs::is_regular_file(*one, error) && fs::equivalent(*one, *other, error) && !error;
#endif
}

bool samePlace(const std::string &first, const std::string &second)
{
    if (first == second || sameRegularFile(first, second))
        return true;
    std::error_code error;
    const fs::path one = fs::weakly_canonical(fs::absolute(first, error), error);
    if (error)
        return false;
    const fs::path other = fs::weakly_canonical(fs::absolute(second, error), error);
    return !error && one == other;
}
