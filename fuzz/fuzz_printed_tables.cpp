// A matrix printed as statistics programs, spreadsheets and people print it, the fuzzer choosing
// every detail (layout, labels, header, statistics, cutoff, the damage of a careless copy): the
// reader either refuses the text or reads exactly the printed loadings, and reads a whole printout
// of a layout it promises to read.

#include "calc/text/matrix_errors.h"
#include "calc/text/matrix_text.h"
#include "fixtures/printout_generator.h"

#include <cstddef>
#include <cstdint>

namespace {

// The fuzzer's bytes as choices; 0 once they run out.
struct ByteChoices {
    const std::uint8_t *data;
    std::size_t size;
    int below(int n)
    {
        if (size == 0)
            return 0;
        const int value = (data[0] | (size > 1 ? data[1] << 8 : 0)) % n;
        const std::size_t used = size > 1 ? 2 : 1;
        data += used;
        size -= used;
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ByteChoices choose{data, size};
    const printout::Printout printed = printout::generate(choose);
    try {
        const MatrixText text = readMatrixText(printed.text, printed.rows, printed.columns);
        if (text.values != printed.values)
            __builtin_trap();
    } catch (const MatrixException &) {
        if (!printed.damaged && printed.mustRead)
            __builtin_trap();
    }
    return 0;
}
