#include "calc/text/visible_text.h"

#include "calc/text/utf8.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <optional>
#include <utility>

namespace {

// Code points that a text field shows as nothing or as blank space.
bool isInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C
        || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000
        || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB)
        || (c >= 0xE0000 && c <= 0xE0FFF);
}

} // namespace

std::string visibleEntry(std::string_view entry)
{
    constexpr std::size_t kMaxShown = 40;
    std::string shown;
    std::size_t characters = 0;
    while (!entry.empty()) {
        if (characters == kMaxShown) {
            shown += "\xE2\x80\xA6"; // …
            break;
        }
        if (const auto decoded = decodeUtf8(entry)) {
            const auto [c, length] = *decoded;
            if (isInvisible(c)) {
                shown += fmt::format(FMT_COMPILE("U+{:04X}"), static_cast<unsigned>(c));
            } else {
                shown += entry.substr(0, length);
            }
            entry.remove_prefix(length);
        } else {
            shown += fmt::format(FMT_COMPILE("0x{:02X}"), static_cast<unsigned char>(entry[0]));
            entry.remove_prefix(1);
        }
        ++characters;
    }
    return shown;
}

std::string wellFormedText(std::string_view text)
{
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = decodeUtf8(text);
        const char32_t c = decoded ? decoded->first : 0;
        const bool allowed = decoded && (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') && c != 0xFFFE && c != 0xFFFF;
        if (allowed)
            result += text.substr(0, decoded->second);
        else
            result += kReplacement;
        text.remove_prefix(decoded ? decoded->second : 1);
    }
    return result;
}
