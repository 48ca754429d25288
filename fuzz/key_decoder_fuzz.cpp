// The key decoder on any bytes, in both escape modes: no crash, every byte
// taken (never more keys than bytes, at most three per byte), need_more tells
// the truth, finish() always returns to the ground state, and input without
// ESC decodes the same in both modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using xtaldiv::DecodedKeys;
using xtaldiv::KeyCode;
using xtaldiv::KeyDecoder;

std::vector<KeyCode> run(KeyDecoder::EscapeMode mode, const std::uint8_t* data, std::size_t size) {
    KeyDecoder decoder(mode);
    std::vector<KeyCode> keys;
    auto take = [&keys](const DecodedKeys& d) {
        if (d.count < 0 || d.count > 3) std::abort();
        keys.insert(keys.end(), d.keys.begin(), d.keys.begin() + d.count);
    };
    for (std::size_t i = 0; i < size; ++i) {
        const DecodedKeys d = decoder.feed(data[i]);
        if (d.need_more != decoder.collecting()) std::abort();
        take(d);
    }
    const DecodedKeys last = decoder.finish();
    if (last.count > 2 || last.need_more || decoder.collecting()) std::abort();
    take(last);
    if (keys.size() > size) std::abort();
    // The decoder is usable again: a plain byte is one key with its code.
    const DecodedKeys after = decoder.feed('a');
    if (after.count != 1 || (after.keys[0] & 0xFF) != 'a') std::abort();
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<KeyCode> terminal = run(KeyDecoder::EscapeMode::escape_then_key, data, size);
    const std::vector<KeyCode> pipe = run(KeyDecoder::EscapeMode::lone_escape, data, size);
    bool has_escape = false;
    for (std::size_t i = 0; i < size; ++i) has_escape = has_escape || data[i] == 0x1B;
    if (!has_escape && terminal != pipe) std::abort();
    return 0;
}
