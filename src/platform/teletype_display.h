// The display used when standard output is a terminal that cannot place the
// cursor (TERM dumb or unset): the grid is shown as a teletype would print
// it. The print head follows the console's cursor: text goes out as it is
// written, moving down a row (a new line or the grid's wrap) is CR LF,
// moving back one cell is BS, so the line editor's erasing arrives as
// BS space BS. No escape sequence and no colour is ever sent.
//
// The head can only go right, back with BS, or down with CR LF. Going right
// over cells prints them; a cell on a row the head has left (moving up, as
// erasing past the start of a wrapped row does) is reached by starting a new
// line and printing that row again up to it. A whole-screen clear starts a
// new line when the head is not at its start. A pending wrap leaves the head
// at the right edge until the text goes on.
//
// Output is collected and written before the program waits for a key, at
// the end, and whenever it passes 16 KiB.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/fd_writer.h"

namespace xtaldiv {

class TeletypeDisplay final : public Display {
public:
    // `columns` and `rows`: the terminal's size (80 x 25 when it reports none).
    TeletypeDisplay(int fd, int columns, int rows) : out_(fd), columns_(columns), rows_(rows) {}

    // Width 80 when the terminal has at least 80 columns, else 40.
    DisplayFacts facts() override;
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void before_wait() override { flush(); }
    // Prints up to the cursor, then CR LF.
    void close(const ScreenView& screen) override;
    // Once `flag` is set, output that cannot be written at once is dropped
    // (FdWriter::never_block_after).
    void never_block_after(const std::atomic<bool>& flag) { out_.never_block_after(flag); }

private:
    void print_changes(const ScreenView& screen);
    void follow_cursor(const ScreenView& screen);
    void head_to(const ScreenView& screen, int column, int row);
    void print_cell(const ScreenView& screen, int column, int row);
    void flush();

    FdWriter out_;
    int columns_;
    int rows_;
    std::string buffer_;
    std::vector<std::uint8_t> printed_;  // the grid's codes as last followed
    int head_column_ = 1;                // 1 .. width + 1 (past the right edge)
    int head_row_ = 1;                   // 0 once the head's row has scrolled off
};

}  // namespace xtaldiv
