// Escape sequences written (ECMA-48 / xterm):
//   ESC [ row ; col H        CUP: cursor to a cell (ESC [ row H: column 1)
//   ESC [ col G              CHA: cursor to a column of its row
//   ESC [ n C                CUF: cursor n columns right (ESC [ C: one)
//   BS                       cursor one column left
//   CR, CR LF                cursor to column 1 of its row / of the next row
//   LF                       on the bottom row: scroll up one line
//   ESC [ n X                ECH: n cells from the cursor blanked, only where
//                            the terminal erases in the background colour
//                            (bce) and its entry gives this ECH (ech)
//   ESC [ ... m              SGR, see sgr_encoder.h; ESC [ 0 m at the end
//   ESC [ ? 25 h / l         DECTCEM: cursor shown / hidden
//   ESC [ ? 7 l / h          DECAWM: autowrap off / on (terminal_session.h);
//                            off only where the terminal's wrap is not
//                            deferred (no am or no xenl)
//   CR LF                    at close: the shell's prompt on a fresh line
//
// The SGR state is tracked across writes (sgr_encoder.h); the cursor motion
// is the shortest of none, CR, LF, BS, CHA/CUF, CUP and writing the cells in
// between again. A scroll is a line feed on the bottom row, so scrolled rows
// enter the terminal's scrollback; where the terminal erases with the
// background in force (bce) the line feed is sent in the new row's
// background and that row counts as drawn blank, elsewhere its blanks are
// written. On such a terminal whose entry gives ECH, a run of blanks in one
// background (a clear, say) is erased with ECH and counts as drawn blank too.
//
// The changes of successive presents are drawn together: before a scroll,
// when the cursor is shown or hidden, at flush() and at a stop or close, so a
// row that several operations change is compared once. The cursor is put on
// the console's cursor cell when it is shown or hidden and at flush();
// between, drawing goes on from where it stands. A glyph in the terminal's
// last column leaves the cursor's column unknown, so a cursor motion always
// comes before the next glyph. Where the terminal defers a wrap to that next
// glyph (terminfo's am and xenl) the motion cancels it and autowrap stays on:
// terminal emulators keep their fast path for plain text only with autowrap
// on. Elsewhere autowrap is off from the first present until close.
//
// A terminal shorter than the grid shows a window of its rows that keeps the
// cursor in sight (its lowest rows when the cursor is there). The window
// moves down by line feeds on the terminal's bottom row, each row drawn
// before it moves up, so the rows that leave the top go into the scrollback
// in order; it moves up (after a clear) by drawing it anew, and a resize
// draws it anew too, from the top on a terminal as tall as the grid. A scroll
// of the grid is a line feed on the terminal's bottom row; on a terminal
// taller than the grid the changed rows are drawn again instead.
#include "platform/terminal_display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view cursor_hide = "\x1b[?25l";

// ESC [, the start of a control sequence.
void append_csi(OutputBuffer& out) {
    out.push_back('\x1b');
    out.push_back('[');
}

}  // namespace

namespace {

// A decimal number from 1 to 9999, digits only.
std::optional<int> size_value(const char* text) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 4) return std::nullopt;
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + (*c - '0');
    }
    if (value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<TerminalSize> size_from_environment(const char* columns, const char* lines) {
    const std::optional<int> c = size_value(columns);
    const std::optional<int> r = size_value(lines);
    if (!c && !r) return std::nullopt;
    return TerminalSize{c.value_or(80), r.value_or(25)};
}

TerminalSize terminal_size(int fd, std::optional<TerminalSize> fallback) {
    std::optional<TerminalSize> size = query_terminal_size(fd);
    if (!size && fallback && fallback->columns > 0 && fallback->rows > 0) size = fallback;
    return size.value_or(TerminalSize{80, 25});
}

TerminalDisplay::TerminalDisplay(int fd, std::optional<TerminalSize> fallback, ColourMode colours,
                                 TerminalCapabilities capabilities)
    : fd_(fd),
      out_(fd),
      size_(terminal_size(fd, fallback)),
      sgr_(colours),
      background_mask_(colours == ColourMode::monochrome ? 0 : 0x70),
      capabilities_(capabilities) {}

void TerminalDisplay::set_look(std::uint8_t attr) { sgr_.set(attr, buffer_); }

void TerminalDisplay::enter_screen() { session_->enter_screen(fd_, buffer_, capabilities_.deferred_wrap); }

DisplayFacts TerminalDisplay::facts() { return DisplayFacts{size_.columns >= 80 ? 80 : 40, size_.rows, 1, 1}; }

void TerminalDisplay::begin(const ScreenView& screen) {
    if (!started_) {
        started_ = true;
        enter_screen();
    }
    if (shown_width_ != screen.width || shown_height_ != screen.height) {
        shown_.assign(static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height), Shown{});
        shown_width_ = screen.width;
        shown_height_ = screen.height;
        shown_top_ = 0;
        window_ = 0;
        pending_.reset(screen.height);
    }
}

void TerminalDisplay::gather(const ScreenView& screen) {
    if (screen.changes != nullptr) {
        pending_.add(*screen.changes);
    } else {
        mark_whole(1, screen.height, screen.width);
    }
}

void TerminalDisplay::mark_whole(int first, int last, int width) {
    for (int row = first; row <= last; ++row) pending_.mark(row, ChangedColumns{1, width});
}

TerminalDisplay::Shown* TerminalDisplay::shown_row(int row) {
    int index = shown_top_ + row - 1;
    if (index >= shown_height_) index -= shown_height_;
    return shown_.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(shown_width_);
}

namespace {

int digits(int value) { return value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1; }

}  // namespace

int TerminalDisplay::visible_rows(const ScreenView& screen) const { return std::min(screen.height, size_.rows); }

int TerminalDisplay::visible_columns(const ScreenView& screen) const { return std::min(screen.width, size_.columns); }

// A cursor motion put together before it is chosen: a CUP, or a start (CR,
// LF, CR LF or none) and a way along the row, which may be cells written
// again from `rewritten_from` up to the target.
struct TerminalDisplay::Motion {
    std::array<char, 40> bytes;  // NOLINT(cppcoreguidelines-pro-type-member-init): the first `size` count
    int size = 0;
    int rewritten_from = 0;  // 0: none written again
    void add(char c) { bytes[static_cast<std::size_t>(size++)] = c; }
    void add(std::string_view text) {
        for (const char c : text) add(c);
    }
    void add_number(int value) { size = static_cast<int>(put_number(bytes.data() + size, value) - bytes.data()); }
    std::string_view view() const { return {bytes.data(), static_cast<std::size_t>(size)}; }
};

// The fewest bytes a way along a row from column `from` to `to` can take:
// BS is one byte, CHA and CUF three at least, and a cell written again one
// at least.
int TerminalDisplay::fewest_along(int from, int to) {
    if (to == from) return 0;
    if (to == from - 1) return 1;
    return to < from ? 4 : std::min(3, to - from);
}

// Adds to `motion` the way from column `from` to column `to` of `row`:
// none, BS for one column left, CHA further left, CUF right, or the cells
// between written again where they need no colour change and that is
// shorter than CUF.
void TerminalDisplay::along_row(Motion& motion, const ScreenView& screen, int from, int to, int row) const {
    if (to == from) return;
    if (to == from - 1) {
        motion.add('\b');
        return;
    }
    const int start = motion.size;
    motion.add("\x1b[");
    if (to < from) {
        motion.add_number(to);
        motion.add('G');
        return;
    }
    if (to - from > 1) motion.add_number(to - from);
    motion.add('C');
    const int move = motion.size - start;
    const std::optional<std::uint8_t> in_force = sgr_.in_force();
    if (to - from >= move || !in_force || !screen.cells_in_use) return;
    int length = 0;
    for (int column = from; column < to; ++column) {
        const Cell& cell = screen.at(column, row);
        if (sgr_.look(cell.attr) != *in_force) return;
        length += cp437_utf8_glyphs[cell.code].size;
    }
    if (length >= move) return;
    motion.size = start;
    for (int column = from; column < to; ++column) {
        const Utf8Glyph& glyph = cp437_utf8_glyphs[screen.at(column, row).code];
        motion.add(std::string_view(glyph.bytes, glyph.size));
    }
    motion.rewritten_from = from;
}

void TerminalDisplay::move_cursor(const ScreenView& screen, int column, int row) {
    // CUP always works; the others start from what is known of the cursor.
    // The first of the shortest is taken; a candidate is put together only
    // where it can be shorter than the best so far.
    Motion best;
    best.add("\x1b[");
    best.add_number(row - window_);  // the terminal's row: the window's top is its first
    if (column > 1) {
        best.add(';');
        best.add_number(column);
    }
    best.add('H');
    const auto consider = [&](std::string_view start, int from) {
        if (static_cast<int>(start.size()) + fewest_along(from, column) >= best.size) return;
        Motion motion;
        motion.add(start);
        along_row(motion, screen, from, column, row);
        if (motion.size < best.size) best = motion;
    };
    if (row_known_ && row == cursor_row_) {
        if (column_known_) consider("", cursor_column_);
        if (4 < best.size) {  // ESC [ n G
            Motion cha;
            cha.add("\x1b[");
            cha.add_number(column);
            cha.add('G');
            if (cha.size < best.size) best = cha;
        }
        consider("\r", 1);
    } else if (row_known_ && row == cursor_row_ + 1) {
        // A bare line feed only where the column is 1 anyway: the terminal
        // may turn it into CR LF.
        consider(column_known_ && cursor_column_ == 1 ? "\n" : "\r\n", 1);
    }
    buffer_ += best.view();
    if (best.rewritten_from > 0) {
        Shown* shown = shown_row(row);
        for (int c = best.rewritten_from; c < column; ++c) shown[c - 1] = Shown{screen.at(c, row), true};
    }
    row_known_ = column_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
}

int TerminalDisplay::next_to_draw(const Cell* cells, const Shown* shown, int column, int last) const {
    while (column <= last && shows(shown[column - 1], cells[column - 1])) ++column;
    return column;
}

void TerminalDisplay::draw_cell(const ScreenView& screen, int column, int row, Shown& drawn) {
    const Cell& cell = screen.at(column, row);
    go_to(screen, column, row);
    set_look(cell.attr);
    append_glyph(cell.code);
    drawn = Shown{cell, true};
    // A glyph in the last column leaves the cursor there (with a wrap
    // pending where autowrap stays on); terminals differ in what they
    // remember, so its column counts as unknown.
    if (column < size_.columns) {
        ++cursor_column_;
    } else {
        column_known_ = false;
    }
}

// The cells from `column` (the cursor's) on that need drawing and are in the
// look in force, drawn as draw_cell would: no motion, no SGR, the glyph. Up
// to three cells the terminal shows already, before one to draw, are
// written again on the way where their glyphs take a byte each, the motion
// move_cursor would choose (it is shorter than any other). Blanks to draw
// only with `blanks` (elsewhere a blank may start a run to erase); never the
// terminal's last column, and nothing past `last`. The column after them,
// where the cursor is.
int TerminalDisplay::draw_run(const Cell* cells, Shown* shown, int column, int last, bool blanks) {
    const std::optional<std::uint8_t> in_force = sgr_.in_force();
    const int end = std::min(last, size_.columns - 1);
    if (!in_force || !column_known_ || cursor_column_ != column || column > end) return column;
    const auto shown_at = [&](int c) { return shows(shown[c - 1], cells[c - 1]); };
    const auto in_look = [&](int c) { return sgr_.look(cells[c - 1].attr) == *in_force; };
    const auto one_byte = [&](int c) { return cp437_utf8_glyphs[cells[c - 1].code].size == 1; };
    // Up to 80 cells and a gap after them; each glyph copies its four bytes.
    char* out = buffer_.room(std::size_t{4} * 84);
    const int stop = std::min(end, column + 79);
    int c = column;
    while (c <= stop) {
        int to = c + 1;  // the cells c..to-1 go out
        if (shown_at(c)) {
            to = c;
            while (to <= end && to - c < 3 && in_look(to) && one_byte(to) && shown_at(to)) ++to;
            if (to > last || shown_at(to)) break;
        } else if (!in_look(c) || (!blanks && cells[c - 1].code == 32)) {
            break;
        }
        for (; c < to; ++c) {
            const Utf8Glyph& glyph = cp437_utf8_glyphs[cells[c - 1].code];
            std::memcpy(out, glyph.bytes, 4);
            out += glyph.size;
            shown[c - 1] = Shown{cells[c - 1], true};
        }
    }
    buffer_.added(out);
    cursor_column_ = c;
    return c;
}

// From the blank in `column` on, the cells of `row` up to `last` that are
// blanks in its background: how many of them to erase (up to the last the
// terminal does not show yet), when that is shorter than drawing them, else
// 0. `scanned` is left on the run's last column.
int TerminalDisplay::blank_run(const ScreenView& screen, int column, int last, int row, const Shown* shown,
                               int& scanned) const {
    const Cell* cells = &screen.at(1, row);
    // The background bits of the look, as sgr_.look keeps them.
    const auto background_bits = static_cast<std::uint8_t>(sgr_.look(0xFF) & 0x70);
    const auto background = static_cast<std::uint8_t>(cells[column - 1].attr & background_bits);
    int to_draw = 0;
    int through = column;
    int c = column;
    for (; c <= last; ++c) {
        const Cell& cell = cells[c - 1];
        if (cell.code != 32 || (cell.attr & background_bits) != background) break;
        if (!shows(shown[c - 1], cell)) {
            ++to_draw;
            through = c;
        }
    }
    scanned = c - 1;
    const int count = through - column + 1;
    // ECH is ESC [ n X; a cell drawn is a byte at least.
    return to_draw > 3 + digits(count) ? count : 0;
}

// ECH of `count` cells from `column`: blank in the background in force.
void TerminalDisplay::erase_cells(const ScreenView& screen, int column, int row, int count) {
    go_to(screen, column, row);
    const Cell& blank = screen.at(column, row);
    const std::optional<std::uint8_t> in_force = sgr_.in_force();
    if (!in_force || (*in_force & 0x70) != (sgr_.look(blank.attr) & 0x70)) set_look(blank.attr);
    append_csi(buffer_);
    append_number(buffer_, count);
    buffer_ += 'X';
    Shown* shown = shown_row(row) + column - 1;
    const Cell* cells = &blank;
    for (int i = 0; i < count; ++i) shown[i] = Shown{cells[i], true, true};
}

void TerminalDisplay::draw_changes(const ScreenView& screen) {
    if (!screen.cells_in_use) return;  // before the first clear the screen stays as it was
    follow_cursor(screen);
    draw_window(screen);
}

int TerminalDisplay::window_for(const ScreenView& screen) const {
    const int shown = visible_rows(screen);
    const int lowest = screen.height - shown;
    int top = std::clamp(window_, 0, lowest);
    if (screen.cursor_row <= top) top = screen.cursor_row - 1;
    if (screen.cursor_row > top + shown) top = screen.cursor_row - shown;
    return std::clamp(top, 0, lowest);
}

void TerminalDisplay::follow_cursor(const ScreenView& screen) {
    const int top = window_for(screen);
    if (top < window_) {
        // Up: the terminal cannot scroll back, so the window is drawn anew.
        window_ = top;
        std::fill(shown_.begin(), shown_.end(), Shown{});
        mark_whole(1, screen.height, screen.width);
        return;
    }
    // Down a row at a time, by a line feed on the terminal's bottom row:
    // each row is drawn before it moves up, so the rows that leave the top
    // go into the scrollback as the grid has them, in order.
    while (window_ < top) {
        draw_window(screen);
        go_to(screen, 1, last_shown_row(screen));
        buffer_ += '\n';
        fill_shown(shown_row(window_ + 1), screen.width, Shown{});
        ++window_;
        // The cursor stays on the terminal's bottom row, now the next grid row.
        cursor_row_ = last_shown_row(screen);
        mark_whole(cursor_row_, cursor_row_, screen.width);
    }
}

void TerminalDisplay::draw_window(const ScreenView& screen) {
    const int columns = visible_columns(screen);
    // Runs of blanks are erased where the terminal erases in the
    // background colour; elsewhere their blanks are written.
    const bool erase = capabilities_.back_colour_erase && capabilities_.erase_characters;
    const int last = std::min(pending_.last(), last_shown_row(screen));
    for (int row = std::max(pending_.first(), window_ + 1); row <= last; ++row) {
        ChangedColumns span = pending_.columns(row);
        if (!span.any()) continue;
        span.last = std::min(span.last, columns);
        Shown* shown = shown_row(row);
        int scanned = 0;  // blank runs up to here are drawn cell by cell
        const Cell* cells = &screen.at(1, row);
        for (int column = next_to_draw(cells, shown, span.first, span.last); column <= span.last;
             column = next_to_draw(cells, shown, column + 1, span.last)) {
            const Cell& cell = cells[column - 1];
            if (erase && column > scanned && cell.code == 32) {
                const int count = blank_run(screen, column, span.last, row, shown, scanned);
                if (count > 0) {
                    erase_cells(screen, column, row, count);
                    column += count - 1;
                    continue;
                }
            }
            draw_cell(screen, column, row, shown[column - 1]);
            column = draw_run(cells, shown, column + 1, span.last, !erase) - 1;
        }
    }
    // Changes outside the window are dropped with the rest: a row that comes
    // into it is drawn whole, and a resize repaints every row.
    pending_.clear();
}

void TerminalDisplay::write_if_full() {
    if (buffer_.size() >= flush_bound) write_out();
}

void TerminalDisplay::write_out() {
    if (buffer_.empty()) return;
    out_.write(buffer_.view());
    buffer_.clear();
}

void TerminalDisplay::flush() {
    if (presented_ && !closed_) draw_changes(last_);
    if (cursor_due_) show_cursor_cell(last_);
    write_out();
}

void TerminalDisplay::scroll_terminal(const ScreenView& screen) {
    // A line feed below the grid would not scroll it: on a terminal taller
    // than the grid the moved rows are drawn again at the next drawing.
    if (size_.rows > screen.height) {
        mark_whole(1, screen.height, screen.width);
        return;
    }
    // On a terminal as tall as the grid or shorter, the terminal's bottom
    // row is the window's last.
    const int bottom = last_shown_row(screen);
    go_to(screen, 1, bottom);
    const bool erased_in_colour = capabilities_.back_colour_erase && screen.cells_in_use;
    if (erased_in_colour) {
        // The line feed leaves the new row blank in the background in force.
        const std::optional<std::uint8_t> in_force = sgr_.in_force();
        if (!in_force || (*in_force & 0x70) != (sgr_.look(screen.blank.attr) & 0x70)) set_look(screen.blank.attr);
    }
    buffer_ += '\n';
    shown_top_ = (shown_top_ + 1) % shown_height_;
    const Shown scrolled_in = erased_in_colour ? Shown{Cell{32, screen.blank.attr}, true, true} : Shown{};
    fill_shown(shown_row(bottom), screen.width, scrolled_in);
    // The row that moved up out of the window is in the scrollback now.
    if (window_ > 0) fill_shown(shown_row(window_), screen.width, Shown{});
    if (bottom < screen.height) {
        // The grid's next row moves into the terminal's bottom row, and the
        // grid's new bottom row has never been drawn.
        fill_shown(shown_row(screen.height), screen.width, Shown{});
        mark_whole(bottom, bottom, screen.width);
    }
}

void TerminalDisplay::fill_shown(Shown* shown, int count, Shown value) { std::fill(shown, shown + count, value); }

void TerminalDisplay::before_scroll(const ScreenView& screen) {
    // The line feed leaves the cursor where the next drawing starts from.
    cursor_due_ = false;
    begin(screen);
    gather(screen);
    draw_changes(screen);
    scroll_terminal(screen);
    write_if_full();
}

void TerminalDisplay::show_cursor_cell(const ScreenView& screen) {
    cursor_due_ = false;
    go_to(screen, std::min(screen.cursor_column, size_.columns),
          std::clamp(screen.cursor_row, window_ + 1, last_shown_row(screen)));
    if (cursor_visible_ != screen.cursor_visible) {
        cursor_visible_ = screen.cursor_visible;
        buffer_ += screen.cursor_visible ? cursor_show : cursor_hide;
    }
}

void TerminalDisplay::present(const ScreenView& screen) {
    last_ = screen;
    presented_ = true;
    begin(screen);
    gather(screen);
    // The cursor is put on its cell when it is shown or hidden, else only
    // when the output is written out: a drawing that follows starts from
    // where the last one ended.
    if (cursor_visible_ != screen.cursor_visible) {
        draw_changes(screen);
        show_cursor_cell(screen);
        write_if_full();
        return;
    }
    cursor_due_ = true;
}

// The cursor on the console's cursor cell, then the screen's modes left
// (colours reset, the cursor visible, autowrap on).
void TerminalDisplay::leave(const ScreenView& screen) {
    cursor_due_ = false;
    go_to(screen, std::min(screen.cursor_column, size_.columns),
          std::clamp(screen.cursor_row, window_ + 1, last_shown_row(screen)));
    session_->leave_screen(buffer_);
    sgr_.forget();
    cursor_visible_ = true;
}

void TerminalDisplay::forget_terminal() {
    row_known_ = column_known_ = false;
    cursor_visible_.reset();
    sgr_.forget();
}

void TerminalDisplay::close(const ScreenView& screen) {
    closed_ = true;
    try {
        begin(screen);
        gather(screen);
        draw_changes(screen);
        leave(screen);
        buffer_ += "\r\n";
        flush();
    } catch (const std::bad_alloc&) {
        // No memory to draw with: the terminal is put back all the same.
        buffer_.clear();
        if (started_) {
            out_.write(ScreenModes::screen_exit);
            out_.write("\r\n");
        }
        session_->given_back();
        throw;
    }
    session_->given_back();
}

void TerminalDisplay::suspend() {
    if (!presented_ || closed_) return;
    draw_changes(last_);
    leave(last_);
    flush();
    session_->given_back();
    // What the terminal shows from now on is not known.
    forget_terminal();
}

void TerminalDisplay::set_size(TerminalSize size) {
    if (size.columns > 0 && size.rows > 0) size_ = size;
    repaint();
}

void TerminalDisplay::resized() { set_size(query_terminal_size(fd_).value_or(size_)); }

void TerminalDisplay::repaint() {
    if (!presented_ || closed_) return;
    begin(last_);
    // The shell, or the terminal's own resizing, may have drawn anything
    // meanwhile: every cell counts as unknown.
    enter_screen();
    std::fill(shown_.begin(), shown_.end(), Shown{});
    mark_whole(1, last_.height, last_.width);
    // On a terminal shorter than the grid, the rows around the cursor; on
    // one as tall or taller, from the top.
    window_ = window_for(last_);
    forget_terminal();
    draw_changes(last_);
    show_cursor_cell(last_);
    flush();
}

}  // namespace xtaldiv
