#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes `content` to the file at `path`, all or nothing: into a new file beside it first, which
// then replaces `path` in one step. On failure nothing is left behind, and the result says why
// ("cannot write 'report.html': No space left on device").
std::optional<std::string> writeFileAtomically(const std::string &path, std::string_view content);
