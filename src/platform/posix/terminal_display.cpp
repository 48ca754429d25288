// Escape sequences written (ECMA-48 / xterm):
//   ESC [ row ; col H        CUP: cursor to a cell, both counted from 1
//   ESC [ 0 ; fg ; bg m      SGR: colours of the cells that follow, always
//   ESC [ 0 ; fg ; bg ; 5 m  explicit: fg 30-37 / 90-97, bg 40-47, 5 blink
//                            (the PC colour numbers, blue 1 and red 4, in
//                            the terminal's order, red 1 and blue 4)
//   ESC [ 0 ; 1 ; 5 m        without colours: 1 for foreground 8-15 (bold),
//                            5 blink
//   ESC [ 0 m                SGR reset (at close)
//   ESC [ ? 25 h / l         DECTCEM: cursor shown / hidden
//   ESC [ ? 7 l / h          DECAWM: autowrap off (first present) / on (close)
//   LF                       on the bottom row: scroll up one line
//   CR LF                    at close: the shell's prompt on a fresh line
#include "platform/posix/terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";
constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view cursor_hide = "\x1b[?25l";
constexpr std::string_view colours_reset = "\x1b[0m";

// PC colour number (bit 0 blue, bit 2 red) to terminal colour number (bit 0
// red, bit 2 blue).
constexpr int terminal_colour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void append_number(std::string& out, int value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace

std::optional<TerminalSize> query_terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
    return TerminalSize{ws.ws_col, ws.ws_row};
}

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

ColourMode colour_mode_from_environment(const char* no_color) {
    return no_color != nullptr && *no_color != '\0' ? ColourMode::monochrome : ColourMode::colour;
}

TerminalSize terminal_size(int fd, std::optional<TerminalSize> fallback) {
    std::optional<TerminalSize> size = query_terminal_size(fd);
    if (!size && fallback && fallback->columns > 0 && fallback->rows > 0) size = fallback;
    return size.value_or(TerminalSize{80, 25});
}

TerminalDisplay::TerminalDisplay(int fd, std::optional<TerminalSize> fallback, ColourMode colours)
    : fd_(fd), out_(fd), size_(terminal_size(fd, fallback)), colours_(colours) {}

DisplayFacts TerminalDisplay::facts() {
    return DisplayFacts{size_.columns >= 80 ? 80 : 40, size_.rows, 1, 1};
}

void TerminalDisplay::begin(const ScreenView& screen) {
    if (!started_) {
        started_ = true;
        buffer_ += autowrap_off;
    }
    if (shown_width_ != screen.width || shown_.size() != screen.cells.size()) {
        shown_.assign(screen.cells.size(), Shown{});
        shown_width_ = screen.width;
    }
}

void TerminalDisplay::move_cursor(int column, int row) {
    if (cursor_known_ && cursor_column_ == column && cursor_row_ == row) return;
    buffer_ += "\x1b[";
    append_number(buffer_, row);
    buffer_ += ';';
    append_number(buffer_, column);
    buffer_ += 'H';
    cursor_known_ = true;
    cursor_column_ = column;
    cursor_row_ = row;
}

std::uint8_t TerminalDisplay::look(std::uint8_t attr) const {
    // Without colours only the bright bit and blink are shown.
    return colours_ == ColourMode::monochrome ? static_cast<std::uint8_t>(attr & 0x88) : attr;
}

void TerminalDisplay::set_attribute(std::uint8_t attr) {
    attr = look(attr);
    if (attribute_ == attr) return;
    attribute_ = attr;
    if (colours_ == ColourMode::monochrome) {
        buffer_ += "\x1b[0";
        if (attr & 0x08) buffer_ += ";1";
        if (attr & 0x80) buffer_ += ";5";
        buffer_ += 'm';
        return;
    }
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    buffer_ += "\x1b[0;";
    append_number(buffer_, (foreground < 8 ? 30 : 90) + terminal_colour(foreground & 7));
    buffer_ += ';';
    append_number(buffer_, 40 + terminal_colour(background));
    if (attr & 0x80) buffer_ += ";5";
    buffer_ += 'm';
}

// Reaching (column, row) from the cursor on the same row by writing the
// cells between them again, when that is shorter than a cursor move and
// needs no colour change. Those cells are unchanged: drawing goes in order,
// and a drawn cell leaves the cursor after it.
bool TerminalDisplay::redraw_gap(const ScreenView& screen, int column, int row) {
    if (!cursor_known_ || cursor_row_ != row || cursor_column_ >= column || !attribute_) return false;
    const std::size_t move_length = 4 + (row >= 10 ? 2 : 1) + (column >= 10 ? 2 : 1);
    std::string gap;
    for (int c = cursor_column_; c < column; ++c) {
        const Cell& cell = screen.at(c, row);
        if (look(cell.attr) != *attribute_) return false;
        gap += cp437_to_utf8(cell.code);
        if (gap.size() >= move_length) return false;
    }
    buffer_ += gap;
    cursor_column_ = column;
    return true;
}

void TerminalDisplay::go_to(const ScreenView& screen, int column, int row) {
    if (!redraw_gap(screen, column, row)) move_cursor(column, row);
}

int TerminalDisplay::visible_rows(const ScreenView& screen) const { return std::min(screen.height, size_.rows); }

void TerminalDisplay::draw_changes(const ScreenView& screen) {
    if (!screen.cells_in_use) return;  // before the first clear the screen stays as it was
    const int columns = std::min(screen.width, size_.columns);
    const int rows = visible_rows(screen);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = screen.at(column, row);
            Shown& shown = shown_[static_cast<std::size_t>((row - 1) * screen.width + (column - 1))];
            if (shown.known && shown.cell == cell) continue;
            go_to(screen, column, row);
            set_attribute(cell.attr);
            buffer_ += cp437_to_utf8(cell.code);
            shown = Shown{cell, true};
            // Autowrap is off: the cursor stays in the last column, where
            // terminals differ in what they remember; count it as unknown.
            if (column < size_.columns) {
                ++cursor_column_;
            } else {
                cursor_known_ = false;
            }
        }
    }
}

void TerminalDisplay::flush() {
    attribute_.reset();
    if (buffer_.empty()) return;
    out_.write(buffer_);
    buffer_.clear();
}

void TerminalDisplay::before_scroll(const ScreenView& screen) {
    begin(screen);
    draw_changes(screen);
    // A line feed below the grid would not scroll it: on a terminal taller
    // than the grid the moved rows are drawn again at the next refresh.
    if (size_.rows > screen.height) return;
    // On a terminal as tall as the grid or shorter, the terminal's bottom
    // row is the last one shown; the row scrolled in there is unknown (the
    // grid's rows below it were never drawn).
    move_cursor(1, size_.rows);
    buffer_ += '\n';
    const auto row_cells = static_cast<std::ptrdiff_t>(screen.width);
    std::copy(shown_.begin() + row_cells, shown_.end(), shown_.begin());
    std::fill(shown_.end() - row_cells, shown_.end(), Shown{});
}

void TerminalDisplay::show_cursor_cell(const ScreenView& screen) {
    go_to(screen, std::min(screen.cursor_column, size_.columns), std::min(screen.cursor_row, size_.rows));
    if (cursor_visible_ != screen.cursor_visible) {
        cursor_visible_ = screen.cursor_visible;
        buffer_ += screen.cursor_visible ? cursor_show : cursor_hide;
    }
}

void TerminalDisplay::remember(const ScreenView& screen) {
    last_cells_.assign(screen.cells.begin(), screen.cells.end());
    last_ = screen;
    last_.cells = last_cells_;
}

void TerminalDisplay::present(const ScreenView& screen) {
    remember(screen);
    // A stop or a resize asked for while the program was busy: its repaint
    // draws this screen already, so what follows finds nothing to draw.
    if (job_ != nullptr && job_->pending()) job_->service();
    begin(screen);
    draw_changes(screen);
    show_cursor_cell(screen);
    flush();
}

void TerminalDisplay::close(const ScreenView& screen) {
    closed_ = true;
    begin(screen);
    draw_changes(screen);
    buffer_ += colours_reset;
    cursor_known_ = false;
    move_cursor(std::min(screen.cursor_column, size_.columns), std::min(screen.cursor_row, size_.rows));
    buffer_ += cursor_show;
    buffer_ += autowrap_on;
    buffer_ += "\r\n";
    cursor_visible_ = true;
    flush();
}

void TerminalDisplay::suspend() {
    if (last_cells_.empty() || closed_) return;
    buffer_ += colours_reset;
    cursor_known_ = false;
    move_cursor(std::min(last_.cursor_column, size_.columns), std::min(last_.cursor_row, size_.rows));
    buffer_ += cursor_show;
    buffer_ += autowrap_on;
    // What the terminal shows from now on is not known.
    cursor_known_ = false;
    cursor_visible_.reset();
    flush();
}

void TerminalDisplay::set_size(TerminalSize size) {
    if (size.columns > 0 && size.rows > 0) size_ = size;
    repaint();
}

void TerminalDisplay::resized() {
    set_size(query_terminal_size(fd_).value_or(size_));
}

void TerminalDisplay::repaint() {
    if (last_cells_.empty() || closed_) return;
    begin(last_);
    // The shell, or the terminal's own resizing, may have drawn anything
    // meanwhile: every cell counts as unknown.
    buffer_ += autowrap_off;
    std::fill(shown_.begin(), shown_.end(), Shown{});
    cursor_known_ = false;
    attribute_.reset();
    cursor_visible_.reset();
    draw_changes(last_);
    show_cursor_cell(last_);
    flush();
}

}  // namespace xtaldiv
