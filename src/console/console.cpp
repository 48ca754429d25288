#include "console/console.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace xtaldiv {

namespace {
constexpr std::uint8_t space = 32;
// Rows kept below the grid, so that a scroll moves the grid's first row
// instead of its cells; only every spare_rows(height)-th scroll copies the
// grid back to the start of the storage: as many as the grid has (at least
// 128), so a scroll costs a row's copy on the average whatever the height,
// and less on a short grid.
int spare_rows(int height) { return std::max(128, height); }

// n copies of `cell`. The cell is copied as one 16-bit value: so the
// compiler spreads it over a vector in registers, not through memory (a
// store read back wider, which stalls). Four vectors a pass: a scroll in
// another attribute than the row was filled in fills a whole row.
void fill_cells(Cell* cells, int n, Cell cell) {
    static_assert(sizeof(Cell) == sizeof(std::uint16_t));
    std::uint16_t value = 0;
    std::memcpy(&value, &cell, sizeof value);
    void* const to = cells;
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) std::memcpy(static_cast<char*>(to) + i * sizeof value, &value, sizeof value);
}

// n cells from n codes in one attribute. The codes never lie in the grid:
// saying so spares the compiler a check for overlap on every put.
void copy_codes(Cell* __restrict cells, const char* __restrict codes, std::size_t n, TextAttribute attribute) {
    for (std::size_t i = 0; i < n; ++i) cells[i] = Cell{static_cast<std::uint8_t>(codes[i]), attribute};
}
}  // namespace

Console::Console(Display& display) : display_(display), presents_(display.shows_present()) {
    allocate(width_, height_);
}

void Console::allocate(int width, int height) {
    const std::size_t rows = static_cast<std::size_t>(height) + static_cast<std::size_t>(spare_rows(height));
    std::vector<Cell> cells(static_cast<std::size_t>(width) * rows, Cell{space, 7});
    std::vector<SameTail> tails(rows, SameTail{1, Cell{space, 7}});
    std::vector<ChangedColumns> texts(rows);
    ChangedRows changes;
    changes.reset(height);
    cells_.swap(cells);
    tails_.swap(tails);
    texts_.swap(texts);
    changes_ = std::move(changes);
    width_ = width;
    height_ = height;
    top_ = 0;
    last_top_ = static_cast<int>(rows) - height;
    view_.width = width;
    view_.height = height;
    // A display that shows no presents is given no changes: every cell counts as changed.
    view_.changes = presents_ ? &changes_ : nullptr;
    grid_moved();
}

Cell* Console::grid() { return cells_.data() + static_cast<std::ptrdiff_t>(top_ * width_); }

const Cell* Console::grid() const { return cells_.data() + static_cast<std::ptrdiff_t>(top_ * width_); }

void Console::initialise() {
    const DisplayFacts facts = display_.facts();
    const int width = facts.columns == 40 ? 40 : 80;
    const int height = facts.rows > 0 ? facts.rows : 25;
    // What was on the screen before is not known; the program's first
    // clear replaces it. The new grid is made before anything changes, so
    // a failed allocation leaves the console as it was, consistent.
    allocate(width, height);
    column_ = std::clamp(facts.cursor_column, 1, width_);
    row_ = std::clamp(facts.cursor_row, 1, height_);
    pending_wrap_ = false;
    attribute_ = 7;
    hidden_ = true;
    cells_in_use_ = false;
    present();
}

Cell& Console::at(int column, int row) { return grid()[(row - 1) * width_ + (column - 1)]; }

Console::SameTail& Console::tail(int row) { return tails_[storage_row(row)]; }

ChangedColumns& Console::text(int row) { return texts_[storage_row(row)]; }

const Cell& Console::cell(int column, int row) const { return grid()[(row - 1) * width_ + (column - 1)]; }

void Console::mark_changed(int first_column, int last_column, int row) {
    if (presents_) changes_.mark(row, ChangedColumns{first_column, last_column});  // else its views carry none
}

inline void Console::blank_row(int row) {
    const Cell cell{space, attribute_};
    const std::size_t r = storage_row(row);
    texts_[r] = ChangedColumns{};
    mark_changed(1, width_, row);
    cells_in_use_ = true;
    if (tails_[r].from != 1 || tails_[r].cell != cell) fill_row(r, cell);
}

void Console::fill_row(std::size_t r, Cell cell) {
    fill_cells(cells_.data() + r * static_cast<std::size_t>(width_), width_, cell);
    tails_[r] = SameTail{1, cell};
}

// `n` cells from the cursor on, all in its row: the codes at `codes` in the
// attribute of `cell` (the one in force), or without codes copies of `cell`.
void Console::put_in_row(int n, const char* codes, Cell cell) {
    const std::size_t row = storage_row(row_);
    Cell* const cells = cells_.data() + row * static_cast<std::size_t>(width_) + (column_ - 1);
    const int last = column_ + n - 1;
    mark_changed(column_, last, row_);
    SameTail& t = tails_[row];
    if (codes != nullptr) {
        t.from = std::max(t.from, last + 1);
        texts_[row] = texts_[row].with(ChangedColumns{column_, last});
        // The attribute in force, which is the cell's: read from the console,
        // it reaches the copy in a register. Taken from `cell`, the compiler
        // kept the cell on the stack and read it back wider than it wrote it,
        // a load that waits for the store (about a seventh of a short table's
        // time).
        copy_codes(cells, codes, static_cast<std::size_t>(n), attribute_);
    } else {
        if (!cell.blank()) texts_[row] = texts_[row].with(ChangedColumns{column_, last});
        put_copies(cells, cell, n, t);
    }
}

void Console::put_copies(Cell* cells, Cell cell, int n, SameTail& t) const {
    if (cell == t.cell && column_ + n >= t.from) {
        // Only the cells left of the tail change; the tail grows over them.
        if (column_ < t.from) {
            fill_cells(cells, t.from - column_, cell);
            t.from = column_;
        }
    } else {
        fill_cells(cells, n, cell);
        t.from = std::max(t.from, column_ + n);
    }
}

ScreenView Console::view() const {
    ScreenView view = view_;
    show_state(view);
    return view;
}

void Console::show_state(ScreenView& view) const {
    view.blank = Cell{space, attribute_};
    // During a pending wrap column_ already holds the left column and row_
    // the bottom row: that is where the cursor is shown.
    view.cursor_column = column_;
    view.cursor_row = row_;
    view.cursor_visible = !hidden_;
    view.cells_in_use = cells_in_use_;
}

void Console::grid_moved() {
    view_.cells = std::span<const Cell>(grid(), static_cast<std::size_t>(width_ * height_));
    view_.text = std::span<const ChangedColumns>(texts_.data() + top_, static_cast<std::size_t>(height_));
}

const ScreenView& Console::current_view() {
    show_state(view_);
    return view_;
}

void Console::present() {
    if (!presents_) return;
    display_.present(current_view());
    changes_.clear();
}

// Rows 2..height move up; the new bottom row is blank in the attribute in
// force now; the cursor goes to the left column of the bottom row.
void Console::scroll_up() {
    display_.before_scroll(current_view());
    // Every change has been shown: none is left to move with the rows (a
    // display that shows no presents has none).
    if (presents_) changes_.clear();
    if (top_ < last_top_) {
        ++top_;
    } else {
        move_grid_to_start();
    }
    grid_moved();
    blank_row(height_);
    column_ = 1;
    row_ = height_;
}

// Rows 2..height to the start of the storage, as rows 1..height - 1; every
// row after them blank in the attribute in force, in one fill: the rows the
// next scrolls bring in need no fill of their own while it stays in force.
void Console::move_grid_to_start() {
    const Cell blank{space, attribute_};
    const auto moved = static_cast<std::ptrdiff_t>(height_ - 1);
    std::copy(grid() + width_, grid() + (moved + 1) * width_, cells_.data());
    std::copy(&tail(2), &tail(2) + moved, tails_.data());
    std::copy(&text(2), &text(2) + moved, texts_.data());
    // One row filled, then copied onto the rows after it in ever larger
    // pieces, of 16 rows at most.
    Cell* const rows = cells_.data() + moved * width_;
    const std::size_t count = cells_.size() - static_cast<std::size_t>(moved * width_);
    fill_cells(rows, width_, blank);
    const std::size_t most = std::size_t{16} * static_cast<std::size_t>(width_);
    for (auto done = static_cast<std::size_t>(width_); done < count;) {
        const std::size_t piece = std::min({done, most, count - done});
        std::memcpy(rows + done, rows, piece * sizeof(Cell));
        done += piece;
    }
    std::fill(tails_.begin() + moved, tails_.end(), SameTail{1, blank});
    std::fill(texts_.begin() + moved, texts_.end(), ChangedColumns{});
    top_ = 0;
}

void Console::resolve_pending_wrap() {
    if (!pending_wrap_) return;
    pending_wrap_ = false;
    scroll_up();
}

void Console::home() {
    column_ = 1;
    row_ = 1;
    pending_wrap_ = false;
}

// `count` cells from the cursor on, as put_in_row. Past the right column
// the cursor goes to the next row; on the bottom row the grid scrolls when
// more cells follow, else the wrap is left pending.
void Console::put_run(int count, const char* codes, Cell cell) {
    if (count <= 0) return;
    resolve_pending_wrap();
    cells_in_use_ = true;
    if (count <= width_ - column_) {
        // The common case: the run ends inside the row.
        put_in_row(count, codes, cell);
        column_ += count;
        return;
    }
    put_wrapping(count, codes, cell);
}

// put_run for a run that reaches the right column: as many cells at a time
// as fit in the row.
void Console::put_wrapping(int count, const char* codes, Cell cell) {
    for (int done = 0; done < count;) {
        const int n = std::min(width_ - column_ + 1, count - done);
        put_in_row(n, codes != nullptr ? codes + done : nullptr, cell);
        done += n;
        column_ += n;
        if (column_ <= width_) return;
        if (row_ < height_) {
            ++row_;
            column_ = 1;
        } else if (done < count) {
            scroll_up();
        } else {
            pending_wrap_ = true;
            column_ = 1;
        }
    }
}

void Console::line_end() {
    resolve_pending_wrap();
    column_ = 1;
    if (row_ < height_) {
        ++row_;
    } else {
        scroll_up();
    }
}

void Console::clear_window(int area) {
    switch (area) {
        case -1:
        case 0:
        case 2:
            for (int row = 1; row <= height_; ++row) blank_row(row);
            home();
            break;
        case 1: home(); break;
        case 3: blank_row(height_); break;
        default: break;
    }
    present();
}

void Console::out_of_range(ProgramPosition position) {
    present();
    raise_error(error_number::illegal_call, position);
}

void Console::apply_foreground(int foreground, ProgramPosition position) {
    const auto f = static_cast<std::uint16_t>(foreground);
    if (f > 31) out_of_range(position);
    attribute_ = static_cast<TextAttribute>((f & 0x0F) | (f >= 16 ? 0x80 : 0) | (attribute_ & 0x70));
}

void Console::set_colour(std::optional<int> foreground, std::optional<int> background, std::optional<int> border,
                         ProgramPosition position) {
    if (foreground) apply_foreground(*foreground, position);
    if (background) {
        const auto b = static_cast<std::uint16_t>(*background);
        if (b > 15) out_of_range(position);
        attribute_ = static_cast<TextAttribute>((attribute_ & 0x8F) | ((b & 0x07) << 4));
    }
    if (border) {
        const auto c = static_cast<std::uint16_t>(*border);
        if (c > 15) out_of_range(position);
        border_ = c;
    }
    present();
}

void Console::set_foreground(int foreground, ProgramPosition position) {
    apply_foreground(foreground, position);
    present();
}

void Console::write_text(std::string_view text) {
    put_run(static_cast<int>(text.size()), text.data(), Cell{space, attribute_});
    present();
}

void Console::write_repeated(std::uint8_t code, int count) {
    put_run(count, nullptr, Cell{code, attribute_});
    present();
}

void Console::new_line() {
    line_end();
    present();
}

void Console::move_to_column(int n) {
    resolve_pending_wrap();
    int t = n - 1;
    if (t < 0 || t > 255) t = 0;
    // Mostly inside the row: no division then.
    const int target = (t < width_ ? t : t % width_) + 1;
    if (target < column_) line_end();
    if (target > column_) {
        // The spaces end left of the target, inside the row.
        cells_in_use_ = true;
        put_in_row(target - column_, nullptr, Cell{space, attribute_});
        column_ = target;
    }
    present();
}

void Console::step_back() {
    if (pending_wrap_) {
        pending_wrap_ = false;
        column_ = width_;
        row_ = height_;
    } else if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        column_ = width_;
        --row_;
    }
    present();
}

void Console::show_cursor() {
    hidden_ = false;
    present();
}

void Console::hide_cursor() {
    hidden_ = true;
    present();
}

void Console::restore_display() {
    // A terminal has one cursor shape and no mode to set back: what is left
    // is a visible cursor on the cursor cell.
    hidden_ = false;
    present();
}

void Console::close() { display_.close(current_view()); }

}  // namespace xtaldiv
