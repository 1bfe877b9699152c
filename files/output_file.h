#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Writing a file the user named: varnex-calc's report and the window's saves (the table, the
// report, a picture) follow the same rules, those of the shell's `> path` without its dangers.
//
// - Where: a symbolic link is followed to the file it names, which is made if it does not exist
//   yet, as `>` makes it. A folder is refused. A device or a pipe is written directly: replacing
//   it with a file would break it.
// - Whole or not at all: a regular file, or a new one, is written into a temporary file beside it
//   (`.varnex-` and 16 random hexadecimal digits, `.part`), made by this call alone (O_EXCL: a
//   name that exists is never opened), flushed to the disk and renamed over the old file in one
//   step. A failure removes it and leaves the old file as it was. Two runs writing one file each
//   leave a whole one, the last to finish. A run that was killed leaves its temporary file, which
//   no later run opens or removes.
// - Kept: the new file takes the old one's owner, group and permission bits; a new file gets 0666
//   less the umask.
// - In place, as `>` writes: where the old file has other hard links (every name goes on showing
//   it), or where a new file could not keep its owner or group (another user's file) or cannot be
//   made beside it (a folder the user may not write in). Only once the room for the whole
//   content is reserved on the disk, and within the process's limit on a file's size, so that a
//   full disk leaves the old content untouched; where the file system cannot reserve room, it is
//   refused rather than risked. The file is then cut to the new content's end; two runs writing
//   in place take turns.
// - Permission: a file that the user may not write is refused, as `>` refuses it (root may write
//   any), though the folder would allow replacing it.
// - Waiting: a pipe is opened as `>` opens it, waiting for a program to read it; with
//   `Waiting::Never` (the window, which must not freeze) one that no program reads is refused at
//   once, and the write ends when the reader takes nothing for kPatienceSeconds.
// - Failures: the result says why, in the system's words ("No space left on device"). A write into
//   a pipe whose reader has gone, or past the limit on a file's size, is such a failure ("Broken
//   pipe", "File too large"), never the signal that would end the program.
enum class Waiting {
    AsTheShell, // for a program run from a shell or a script
    Never,      // for a window
};
inline constexpr int kPatienceSeconds = 2;

std::optional<std::string> writeOutputFile(const std::string &path, std::string_view content,
                                           Waiting waiting = Waiting::AsTheShell);

// Several files written as one, by the rules above: all of them or none. Each is first made ready
// (a replacement written whole into its temporary file, the room of one written in place
// reserved, a device or pipe looked at), and a failure then removes every temporary file and
// leaves every file as it was. Only then are the devices and pipes written, then the files in
// place, then the temporary files renamed; what fails among these leaves the files not reached
// yet as they were.
struct OutputFile {
    std::string path;
    std::string_view content;
};
struct OutputFailure {
    std::size_t file = 0; // which of them, from 0
    std::string reason;
};
std::optional<OutputFailure> writeOutputFiles(const std::vector<OutputFile> &files,
                                              Waiting waiting = Waiting::AsTheShell);

// A file that the program reads or writes: by its name, or by a descriptor it holds open (its
// standard input or output).
using FileOrDescriptor = std::variant<std::string, int>;

// Whether the two are one regular file (through any name or link); false when either is something
// else (a terminal, a pipe, /dev/null, a file that does not exist) or cannot be looked at.
bool sameRegularFile(const FileOrDescriptor &first, const FileOrDescriptor &second);

// Whether two names that a program would write lead to one place: one file through any name or
// link, or, for a file not made yet, one name once the links and dots of its folders are followed
// ("out.txt" and "./out.txt").
bool samePlace(const std::string &first, const std::string &second);
