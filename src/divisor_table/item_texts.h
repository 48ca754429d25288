// A table line's item texts on the console: one gatherer for every line,
// kept with the table's input and output.
#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/template_layout.h"
#include "input/break_check.h"

namespace xtaldiv {

// The item texts of one formatted output statement, printed item by item: a
// break ends the program before any of an item is written; an item that
// would pass the right column starts on a new line. The items that fit in
// the rest of the row after those before them are gathered and written in
// one call: none of them starts a new line, so the console ends as it would
// after writing them one by one. The statement writes what is gathered
// before any way out (a break, a fault) leaves it.
class ItemTexts {
public:
    ItemTexts(Console& console, const BreakCheck& break_check) : console_(console), break_check_(break_check) {}

    // An item text as format_number_item gives it, with its spare bytes.
    void print(std::string_view text) {
        break_check_.test_break();
        if (fits(text.size())) {
            gather(text);
            return;
        }
        write_gathered();
        console_.ensure_room(static_cast<int>(text.size()));
        console_.write_text(text);
    }
    void write_gathered() {
        if (length_ == 0) return;
        const std::string_view text(gathered_.data(), length_);
        length_ = 0;  // written once, even when the write throws
        console_.write_text(text);
    }

private:
    // A short text as one block with the spare bytes after it (a copy the
    // compiler does inline), a longer one by its length.
    void gather(std::string_view text) {
        char* const to = gathered_.data() + length_;
        if (text.size() <= item_text_block) {
            std::memcpy(to, text.data(), item_text_block);
        } else {
            std::memcpy(to, text.data(), text.size());
        }
        length_ += text.size();
    }
    // Written after those gathered, from a column (not a pending wrap), it
    // would end on this row: ensure_room would do nothing for it.
    bool fits(std::size_t size) const {
        if (size > capacity - length_ || console_.wrap_pending()) return false;
        return console_.column() + static_cast<int>(length_ + size) - 1 <= console_.width();
    }

    Console& console_;
    const BreakCheck& break_check_;
    static constexpr std::size_t capacity = 256;
    std::array<char, capacity + item_text_block> gathered_;  // a block may reach past the texts
    std::size_t length_ = 0;
};

}  // namespace xtaldiv
