// The calls between the program and the page's script (page.js), in one
// place. The script owns the document: the rows, the cursor, the keys and
// pastes waiting, the break flag's setting and the run's state.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xtaldiv::page {

// True in a browser page, false under node.
bool in_page();
// The query string of the page's address, without its '?'.
std::string query_string();

// 80, or 40 where the window has no room for 80 legible cells.
int columns();
// A new run on an empty grid of `rows` rows, in the PC's 16 colours
// (pc_palette); the page's break key sets `break_flag`.
void begin_run(std::atomic<bool>& break_flag, int columns, int rows);
// Shows the operations of PageScreen.
void apply(std::u16string_view operations);
// True when the program has held the page for its time slice: it is to
// yield, so the page draws, takes keys and the break.
bool slice_over();
// Lets the page run (draw, take events) and comes back at once after.
void yield();

// The next input the page has taken (typed keys and pastes, oldest first).
struct Input {
    enum class Kind { none, key, paste_part, paste_end };
    Kind kind = Kind::none;
    bool shift = false, ctrl = false, alt = false;  // with a key
    std::string_view text;                          // a key's name, or pasted bytes
};
// `buffer` holds the text until the next call.
Input take_input(std::string& buffer);
// Until an input is waiting or the break key was pressed; no CPU meanwhile.
void wait_input();
void discard_input();

// The run has ended (with `failure`, when not empty): said under the
// screen; returns when the user asks to run again.
void end_run_and_wait(std::string_view failure);

}  // namespace xtaldiv::page
