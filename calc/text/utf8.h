#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// Decodes the UTF-8 sequence at the start of `text`: the code point and its length in bytes, or
// nothing for a byte that starts no valid sequence (overlong forms and surrogates included).
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text);

// How many character cells a code point takes in a monospaced printout: 2 for the wide East Asian
// characters, 0 for combining marks, 1 for the rest.
int displayWidth(char32_t c);
