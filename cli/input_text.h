#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Reading a matrix text for varnex-calc. A matrix here holds at most 99 rows of 10 numbers, a few
// kilobytes of text; the limit lies far above that and keeps a wrong file (a disk image, an
// endless device) from using memory without end.
inline constexpr std::size_t kMaxInputBytes = std::size_t(16) << 20;

struct InputFailure {
    enum class Kind {
        Unreadable, // the file could not be opened or read to its end
        TooLarge,   // the text is larger than the limit
    };
    Kind kind;
    std::string message; // one line: what could not be read, and the system's reason or the sizes
};

// Reads `stream` to its end, all or nothing: a read error part-way gives a failure, never the
// bytes read so far. `name` is what messages call the input ("'pattern.txt'", "standard
// input"); `size`, where known, is the input's whole size, for the message when it is too large.
std::variant<std::string, InputFailure> readStream(std::FILE *stream, const std::string &name, std::size_t limit,
                                                   std::optional<std::size_t> size = std::nullopt);

// Reads the file at `path`, or standard input for "-", as readStream does.
std::variant<std::string, InputFailure> readInput(const std::string &path, std::size_t limit = kMaxInputBytes);
