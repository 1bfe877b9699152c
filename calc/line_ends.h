#pragma once

#include <string>
#include <string_view>

// The calculation ends its lines with CR LF; text areas, terminals and pipes expect LF. Each
// CR LF becomes LF; any other character, a lone CR included, is kept.
std::string withLineFeeds(std::string_view text);
