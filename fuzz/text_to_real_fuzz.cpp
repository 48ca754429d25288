// text_to_real on any bytes (up to the 255 characters of an entry line): no
// crash, never more characters used than available, and both arithmetic
// paths agree on the value bits, the count used and the fault number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "input/text_to_real.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xtaldiv;
    constexpr std::size_t entry_capacity = 255;
    const std::string_view text(reinterpret_cast<const char*>(data), size < entry_capacity ? size : entry_capacity);

    Arithmetic software(ArithmeticPath::software);
    const Conversion s = text_to_real(software, text);
    if (s.used < 0 || static_cast<std::size_t>(s.used) > text.size()) std::abort();
    if (!coprocessor_present()) return 0;

    Arithmetic coprocessor(ArithmeticPath::coprocessor);
    const Conversion c = text_to_real(coprocessor, text);
    if (c.used != s.used || coprocessor.fault_number() != software.fault_number()) std::abort();
    if (software.fault_number() == 0 && !(c.value == s.value)) std::abort();
    return 0;
}
