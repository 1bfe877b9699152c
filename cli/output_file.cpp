#include "cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

std::optional<std::string> writeFileAtomically(const std::string &path, std::string_view content)
{
    const auto failure = [&path](const std::string &reason) { return "cannot write '" + path + "': " + reason; };
    const std::filesystem::path target(path);
    // A name no other file has, in the same folder, so that the last step is a rename.
    std::random_device random;
    const std::filesystem::path partial =
        target.parent_path() / ("." + target.filename().string() + "." + std::to_string(random()) + ".part");

    errno = 0;
    std::FILE *file = std::fopen(partial.string().c_str(), "wbx");
    if (!file)
        return failure(std::strerror(errno != 0 ? errno : EIO));
    errno = 0;
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    written = std::fflush(file) == 0 && written;
    int error = errno;
    written = std::fclose(file) == 0 && written;
    if (error == 0)
        error = errno;
    std::error_code renameError;
    if (written)
        std::filesystem::rename(partial, target, renameError);
    if (!written || renameError) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return failure(!written ? std::strerror(error != 0 ? error : EIO) : renameError.message());
    }
    return std::nullopt;
}
