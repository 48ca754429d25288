// The keyboard stand-in: 16-bit key codes (character code in the low byte,
// PC scan code in the high byte), e.g. from TerminalKeyboard (raw mode,
// escape-sequence decoder), StreamKeyboard (a pipe) or ScriptedKeyboard
// (tests).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

namespace xtaldiv {

using KeyCode = std::uint16_t;

namespace keys {
inline constexpr KeyCode enter = 0x1C0D;
inline constexpr KeyCode backspace = 0x0E08;
inline constexpr KeyCode escape = 0x011B;
inline constexpr KeyCode left_arrow = 0x4B00;

// A key that types a character: character code 32..255 other than 224.
// Control characters and the codes 0 and 224 (the PC's keys without a
// character) are keys of another kind; so are all of the line editor's
// editing keys.
constexpr bool types_character(KeyCode key) {
    const unsigned character = key & 0xFFU;
    return character >= 0x20 && character != 0xE0;
}
}  // namespace keys

// What one look at the keyboard took, oldest first: text(), keys that each
// type one printable ASCII character (0x20 .. 0x7E), given as those
// characters and valid until the keyboard is used again; then the first
// `keys` of the caller's buffer. Sixteen bytes, so that it is returned in
// registers and a layer can hand a look on without copying it.
class KeyRun {
public:
    KeyRun() = default;
    KeyRun(std::span<const std::uint8_t> text, std::size_t keys)
        : text_start_(text.data()),
          text_length_(static_cast<std::uint32_t>(text.size())),
          keys_(static_cast<std::uint32_t>(keys)) {}

    std::span<const std::uint8_t> text() const { return {text_start_, text_length_}; }
    std::size_t keys() const { return keys_; }
    bool empty() const { return text_length_ == 0 && keys_ == 0; }

private:
    const std::uint8_t* text_start_ = nullptr;
    std::uint32_t text_length_ = 0;
    std::uint32_t keys_ = 0;
};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // True when a keystroke is waiting; does not remove it, never blocks.
    virtual bool key_waiting() = 0;
    // Takes the waiting keystroke; only called when key_waiting() is true.
    virtual KeyCode take_key() = 0;
    // One look at the keyboard: takes the keystrokes that are waiting, oldest
    // first, up to and including the first one that does not type a
    // character (keys::types_character), at most out.size() of them into
    // `out`; never blocks. At least one when a keystroke is waiting, none
    // when none is. Here all of them go into `out`.
    virtual KeyRun take_run(std::span<KeyCode> out) {
        std::size_t taken = 0;
        while (taken < out.size() && key_waiting()) {
            out[taken] = take_key();
            if (!keys::types_character(out[taken++])) break;
        }
        return {{}, taken};
    }
    // True when no keystroke will ever come again (end of a pipe or script).
    virtual bool input_ended() = 0;
    // Blocks until a keystroke may be waiting, the input has ended, or
    // `wake` is set (a break request). No CPU is used while blocked.
    virtual void wait(const std::atomic<bool>& wake) = 0;
    // Discards every keystroke that is waiting (type-ahead), in the device too.
    virtual void discard_waiting() = 0;

    // The hook wait() calls just before it blocks for input that has not
    // arrived: output held back (Display::before_wait) goes out then, so
    // that whoever sends the input sees everything shown so far.
    void set_flush_before_wait(std::function<void()> flush) { flush_before_wait_ = std::move(flush); }

protected:
    void flush_before_wait() const {
        if (flush_before_wait_) flush_before_wait_();
    }

private:
    std::function<void()> flush_before_wait_;
};

}  // namespace xtaldiv
