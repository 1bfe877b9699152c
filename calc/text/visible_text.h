#pragma once

#include <string>
#include <string_view>

// An entry as a person can read it in a message: characters that do not show on screen are
// written as U+XXXX, bytes that are not UTF-8 as 0xNN, and a long entry is cut short.
std::string visibleEntry(std::string_view entry);

// Text as every output can carry it: each byte that is not UTF-8, and each character that XML does
// not allow (controls other than tab and line ends, U+FFFE, U+FFFF), becomes U+FFFD.
std::string wellFormedText(std::string_view text);
