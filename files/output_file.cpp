#include "files/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string failure(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

// A short name for the temporary file, the same for every run that writes `target`: a name of
// 255 bytes still leaves room for it.
std::filesystem::path temporaryBeside(const std::filesystem::path &target)
{
    char name[40];
    std::snprintf(name, sizeof name, ".varnex-%016zx.part", std::hash<std::string>()(target.filename().string()));
    return target.parent_path() / name;
}

#ifndef _WIN32

bool writeAll(int descriptor, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Into the file itself: a device, a pipe, a file with other names.
std::optional<std::string> writeInPlace(const std::filesystem::path &path, std::string_view content, bool truncate)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    if (descriptor < 0)
        return failure(errno);
    bool done = writeAll(descriptor, content);
    int error = errno;
    if (done && truncate && ::fsync(descriptor) != 0)
        done = false, error = errno;
    if (::close(descriptor) != 0 && done)
        done = false, error = errno;
    return done ? std::nullopt : std::optional(failure(error));
}

std::optional<std::string> replaceRegularFile(const std::filesystem::path &target, const struct stat *existing,
                                              std::string_view content)
{
    const std::filesystem::path partial = temporaryBeside(target);
    const mode_t mode = existing ? (existing->st_mode & 07777) : 0666; // a new file: 0666 less the umask
    const int descriptor = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0)
        return failure(errno);
    bool done = writeAll(descriptor, content);
    int error = errno;
    if (done && existing && ::fchmod(descriptor, mode) != 0)
        done = false, error = errno;
    if (done && ::fsync(descriptor) != 0)
        done = false, error = errno;
    if (::close(descriptor) != 0 && done)
        done = false, error = errno;
    if (done && std::rename(partial.c_str(), target.c_str()) != 0)
        done = false, error = errno;
    if (!done) {
        ::unlink(partial.c_str());
        return failure(error);
    }
    return std::nullopt;
}

#endif

} // namespace

std::optional<std::string> writeOutputFile(const std::string &path, std::string_view content)
{
#ifndef _WIN32
    std::filesystem::path target(path);
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        std::error_code error;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
        if (error)
            return error.message();
        target = resolved;
    }
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return failure(errno);
    if (exists && S_ISDIR(status.st_mode))
        return failure(EISDIR);
    if (exists && !S_ISREG(status.st_mode))
        return writeInPlace(target, content, false);
    if (exists && status.st_nlink > 1)
        return writeInPlace(target, content, true);
    return replaceRegularFile(target, exists ? &status : nullptr, content);
#else
    // Windows: into a temporary file beside it, then replacing it.
    const std::filesystem::path target(path);
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
        return failure(EISDIR);
    const std::filesystem::path partial = temporaryBeside(target);
    std::FILE *file = std::fopen(partial.string().c_str(), "wb");
    if (!file)
        return failure(errno);
    bool done = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    done = std::fflush(file) == 0 && done;
    const int fileError = errno;
    done = std::fclose(file) == 0 && done;
    if (done)
        std::filesystem::rename(partial, target, error);
    if (!done || error) {
        std::filesystem::remove(partial, error);
        return failure(done ? EIO : fileError);
    }
    return std::nullopt;
#endif
}

bool sameFile(const std::string &first, const std::string &second)
{
    std::error_code error;
    return std::filesystem::equivalent(first, second, error) && !error;
}
