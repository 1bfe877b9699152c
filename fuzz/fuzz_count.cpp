// The count conversion on arbitrary text: always a value, never undefined behaviour, and a plain
// run of up to 15 digits (exact in a double) reads as itself.

#include "calc/text/count.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::int64_t count = countFromText(text);

    if (size > 0 && size <= 15 && text.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int64_t expected = 0;
        for (char c : text)
            expected = expected * 10 + (c - '0');
        if (count != expected)
            __builtin_trap();
    }
    return 0;
}
