#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes `content` to the file the user named, as the shell's `> path` would reach it but never
// leaving half a file:
// - a regular file, or no file yet: the content goes into a temporary file beside it, is flushed
//   to the disk, takes the old file's permission bits, and then replaces the file in one step.
//   The temporary file's name is short and the same for every run that writes `path`, so a run
//   that was killed leaves nothing that the next one does not replace;
// - a regular file with other hard links: written in place, so that every name still shows it;
// - a symbolic link: written through, to the file it points to, by the rules above;
// - a device or a pipe: written directly, as `>` does (replacing it with a file would break it);
// - a folder: refused.
// On failure the result says why ("No space left on device").
std::optional<std::string> writeOutputFile(const std::string &path, std::string_view content);

// Whether the two paths name the same file (the same device and file number, through links); false
// when either does not exist.
bool sameFile(const std::string &first, const std::string &second);
