// Keys from a pipe or file: every byte is a keystroke, decoded by the
// KeyDecoder without timing (ESC not followed by [ or O is the Esc key).
// LF, CR and the pair CR LF are each one Enter. Bytes are read in chunks of
// chunk_size and decoded one at a time as keys are asked for, so memory
// stays bounded whatever the input. input_ended() after the end of input
// once every key is taken.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/input_wait.h"
#include "platform/key_queue.h"
#include "platform/keyboard.h"
#include "platform/pipe_key_decoder.h"

namespace xtaldiv {

class StreamKeyboard final : public Keyboard {
public:
    static constexpr std::size_t chunk_size = 4096;

    explicit StreamKeyboard(int fd) : fd_(fd) {}

    bool key_waiting() override;
    KeyCode take_key() override;
    // The keys of the bytes read so far, decoded as they are taken; when
    // there are none, first the bytes that can be read without blocking.
    // Printable ASCII bytes at the front of a look are its text; a CR or LF
    // right after them is taken as its Enter at once.
    KeyRun take_run(std::span<KeyCode> out) override;
    bool input_ended() override;
    void wait(const std::atomic<bool>& wake) override;
    // With the output drawn on a terminal, its job-control signals end the
    // wait as the break signals do.
    void wake_on(const JobSignalFlags& flags) { job_flags_ = &flags; }
    // Drops the decoded keys and the rest of the chunk read so far.
    void discard_waiting() override;

private:
    const JobSignalFlags* job_flags_ = nullptr;

    // False when nothing could be read without blocking, and at the end of
    // the input when the decoder had no key left.
    bool read_chunk();
    KeyRun take_decoded(std::span<KeyCode> out);  // take_run without a read
    // The rest of a look after its text (no line end right after it), and
    // the reads once what was read is used up; kept apart from the common look.
    [[gnu::noinline]] KeyRun take_rest(std::span<const std::uint8_t> text, std::span<KeyCode> out);
    std::span<const std::uint8_t> take_text();  // the printable bytes next in the chunk
    // After a look's text: a CR or LF next is its line's Enter, taken into
    // out[0]; false when there is no text or no such byte.
    bool take_enter_after(std::span<const std::uint8_t> text, std::span<KeyCode> out);
    std::size_t take_keys(std::span<KeyCode> out);  // the keys of the queue and the chunk

    int fd_;
    // What was read, then a stop byte (not printable) for take_text's scan.
    static constexpr std::uint8_t stop_byte = 0;
    std::array<std::uint8_t, chunk_size + 1> chunk_{};
    std::size_t chunk_length_ = 0;
    std::size_t chunk_position_ = 0;
    bool ended_ = false;
    PipeKeyDecoder decoder_;  // also across chunks
    KeyQueue keys_;           // at most two: what one byte produced
};

}  // namespace xtaldiv
