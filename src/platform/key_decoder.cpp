#include "platform/key_decoder.h"

#include <cstddef>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace xtaldiv {

namespace {

constexpr int absent = -1;            // a CSI parameter left out
constexpr int param_ceiling = 10000;  // larger parameters all mean "unknown"

bool in(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

}  // namespace

DecodedKeys KeyDecoder::feed_sequence(std::uint8_t byte) {
    DecodedKeys out;
    decode(byte, out);
    out.need_more = collecting();
    return out;
}

DecodedKeys KeyDecoder::finish() {
    DecodedKeys out;
    if (state_ != State::ground && state_ != State::skip) add_unfinished(out);
    reset();
    return out;
}

void KeyDecoder::decode(std::uint8_t byte, DecodedKeys& out) {
    switch (state_) {
        case State::ground: ground_byte(byte, out); return;
        case State::escape: escape_byte(byte, out); return;
        case State::csi: csi_byte(byte, out); return;
        case State::linux_function:  // ESC [ [ and one byte: F1..F5 of the Linux console
        case State::ss3:             // ESC O and one byte
            if (in(byte, 0x20, 0x7E)) {
                out.add(state_ == State::ss3 ? pc_keys::ss3_key(byte) : pc_keys::linux_function_key(byte));
                reset();
                return;
            }
            break;
        case State::skip:
            if (in(byte, 0x20, 0x3F)) return;
            reset();
            if (in(byte, 0x40, 0x7E)) return;  // the final byte of the sequence given up
            ground_byte(byte, out);
            return;
        case State::utf8: utf8_byte(byte, out); return;
    }
    // A byte that cannot continue the sequence: the sequence is one key,
    // the byte starts afresh.
    add_unfinished(out);
    reset();
    ground_byte(byte, out);
}

void KeyDecoder::ground_byte(std::uint8_t byte, DecodedKeys& out) {
    if (byte == esc) {
        state_ = State::escape;
        return;
    }
    if (byte < 0x80) {
        out.add(pc_keys::plain_key(byte));
        return;
    }
    if (utf8_.start(byte) == Utf8Reader::Step::invalid) {
        out.add(0);  // a byte that never starts a character
        return;
    }
    state_ = State::utf8;
}

void KeyDecoder::escape_byte(std::uint8_t byte, DecodedKeys& out) {
    if (byte == '[') {
        start_csi();
        return;
    }
    if (byte == 'O') {
        state_ = State::ss3;
        return;
    }
    if (byte == esc) {
        out.add(keys::escape);  // the first ESC is Esc; the second starts anew
        return;
    }
    // Any other byte: ESC was the Esc key, typed just before this one.
    out.add(keys::escape);
    reset();
    ground_byte(byte, out);
}

void KeyDecoder::start_csi() {
    state_ = State::csi;
    length_ = 2;
    params_.fill(absent);
    param_count_ = 0;
    has_digits_ = false;
    unusual_ = false;
}

void KeyDecoder::csi_byte(std::uint8_t byte, DecodedKeys& out) {
    if (in(byte, 0x40, 0x7E)) {
        if (byte == '[' && length_ == 2) {
            state_ = State::linux_function;
            return;
        }
        out.add(csi_key(byte));
        reset();
        return;
    }
    if (!in(byte, 0x20, 0x3F)) {
        add_unfinished(out);
        reset();
        ground_byte(byte, out);
        return;
    }
    ++length_;
    if (byte >= '0' && byte <= '9') {
        if (param_count_ == 0) param_count_ = 1;
        if (param_count_ <= param_slots) {
            int& p = params_[static_cast<std::size_t>(param_count_ - 1)];
            p = (p == absent ? 0 : p) * 10 + (byte - '0');
            if (p > param_ceiling) p = param_ceiling;
        }
    } else if (byte == ';') {
        if (param_count_ == 0) param_count_ = 1;
        ++param_count_;
        if (param_count_ > param_slots) unusual_ = true;
    } else {
        unusual_ = true;  // intermediates, sub-parameters, private markers: no key of ours has them
    }
    if (length_ >= sequence_limit) {
        out.add(0);
        state_ = State::skip;
    }
}

KeyCode KeyDecoder::csi_key(std::uint8_t final_byte) const {
    if (unusual_) return 0;
    const int first = params_[0];
    const int modifier = params_[1] == absent ? 1 : params_[1];
    if (final_byte == '~') {
        return first == absent ? KeyCode{0} : pc_keys::with_modifier(pc_keys::tilde_key(first), modifier);
    }
    if (final_byte == 'Z') return param_count_ == 0 ? pc_keys::shift_tab : KeyCode{0};
    if (first != absent && first != 1) return 0;
    // Only the plain ESC [ D is the Left arrow.
    if (final_byte == 'D' && param_count_ != 0 && modifier == 1) return 0;
    return pc_keys::with_modifier(pc_keys::letter_key(final_byte), modifier);
}

void KeyDecoder::utf8_byte(std::uint8_t byte, DecodedKeys& out) {
    switch (utf8_.next(byte)) {
        case Utf8Reader::Step::more: return;
        case Utf8Reader::Step::complete: {
            const int code = cp437_from_unicode(utf8_.code_point());
            out.add(code < 0 ? KeyCode{0} : static_cast<KeyCode>(code));
            reset();
            return;
        }
        case Utf8Reader::Step::invalid:
            out.add(0);  // the character is cut short
            reset();
            ground_byte(byte, out);
            return;
    }
}

void KeyDecoder::add_unfinished(DecodedKeys& out) const {
    switch (state_) {
        case State::escape: out.add(keys::escape); return;
        case State::csi:
        case State::ss3:
            // ESC and [ or O alone: on a terminal the Esc key and that key
            // typed at once; otherwise a sequence cut short.
            if (mode_ == EscapeMode::escape_then_key && (state_ == State::ss3 || length_ == 2)) {
                out.add(keys::escape);
                out.add(pc_keys::plain_key(state_ == State::ss3 ? 'O' : '['));
                return;
            }
            out.add(0);
            return;
        default: out.add(0); return;
    }
}

}  // namespace xtaldiv
