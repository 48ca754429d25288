#include "platform/stream_keyboard.h"

#include <unistd.h>

#include <cerrno>

namespace xtaldiv {

bool StreamKeyboard::read_chunk() {
    if (!input_readable(fd_)) return false;
    const ssize_t count = read(fd_, chunk_.data(), chunk_size);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (count <= 0) {
        ended_ = true;
        keys_.add(decoder_.finish());  // a sequence cut off by the end, e.g. a final ESC
        return !keys_.empty();
    }
    chunk_length_ = static_cast<std::size_t>(count);
    chunk_position_ = 0;
    chunk_[chunk_length_] = stop_byte;
    return true;
}

bool StreamKeyboard::key_waiting() {
    while (keys_.empty()) {
        if (chunk_position_ < chunk_length_) {
            keys_.add(decoder_.feed(chunk_[chunk_position_++]));
        } else if (ended_ || !read_chunk()) {
            break;
        }
    }
    return !keys_.empty();
}

KeyCode StreamKeyboard::take_key() { return keys_.take(); }

KeyRun StreamKeyboard::take_run(std::span<KeyCode> out) {
    // Most looks: a line's text and its Enter, taken with nothing to call
    // (and so no registers to save).
    if (!keys_.empty()) return take_rest({}, out);
    const std::span<const std::uint8_t> text = take_text();
    if (take_enter_after(text, out)) return {text, 1};
    return take_rest(text, out);
}

KeyRun StreamKeyboard::take_rest(std::span<const std::uint8_t> text, std::span<KeyCode> out) {
    KeyRun run{text, take_keys(out)};
    // What was read is used up: then the bytes that can be read without blocking.
    while (run.empty() && !ended_ && read_chunk()) run = take_decoded(out);
    return run;
}

KeyRun StreamKeyboard::take_decoded(std::span<KeyCode> out) {
    // The text only comes first: the keys already decoded are older.
    if (!keys_.empty()) return {{}, take_keys(out)};
    const std::span<const std::uint8_t> text = take_text();
    if (take_enter_after(text, out)) return {text, 1};
    return {text, take_keys(out)};
}

bool StreamKeyboard::take_enter_after(std::span<const std::uint8_t> text, std::span<KeyCode> out) {
    // The stop byte after the chunk is no line end.
    if (text.empty() || out.empty() || !decoder_.take_line_end(chunk_[chunk_position_])) return false;
    ++chunk_position_;
    out[0] = keys::enter;
    return true;
}

std::span<const std::uint8_t> StreamKeyboard::take_text() {
    const std::uint8_t* rest = chunk_.data() + chunk_position_;
    const std::size_t length = decoder_.take_printable(rest);
    chunk_position_ += length;
    return {rest, length};
}

std::size_t StreamKeyboard::take_keys(std::span<KeyCode> out) {
    std::size_t taken = 0;
    while (taken < out.size() && !keys_.empty()) {
        out[taken] = keys_.take();
        if (!keys::types_character(out[taken++])) return taken;
    }
    // Then the bytes read so far, their keys straight into `out` (each
    // byte's, then the printable bytes after it in a stretch); those that do
    // not fit wait in the queue.
    while (taken < out.size() && chunk_position_ < chunk_length_) {
        const DecodedKeys decoded = decoder_.feed(chunk_[chunk_position_++]);
        for (int i = 0; i < decoded.count; ++i) {
            if (taken == out.size()) {
                keys_.add(decoded, i);
                break;
            }
            const KeyCode key = decoded.keys[static_cast<std::size_t>(i)];
            out[taken++] = key;
            if (!keys::types_character(key)) {
                keys_.add(decoded, i + 1);
                return taken;
            }
        }
        const std::size_t printable = decoder_.feed_printable(
            std::span(chunk_).first(chunk_length_).subspan(chunk_position_), out.subspan(taken));
        chunk_position_ += printable;
        taken += printable;
    }
    return taken;
}

bool StreamKeyboard::input_ended() { return ended_ && keys_.empty(); }

void StreamKeyboard::wait(const std::atomic<bool>& wake) {
    if (!keys_.empty() || ended_ || chunk_position_ < chunk_length_) return;
    flush_before_wait();
    wait_for_input(fd_, wake, -1, job_flags_);
}

void StreamKeyboard::discard_waiting() {
    keys_.clear();
    chunk_position_ = chunk_length_;
}

}  // namespace xtaldiv
