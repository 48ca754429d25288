// A display that shows nothing and remembers what it was given: for tests.
// Reports the DisplayFacts it was made with; counts scrolls and presents;
// keeps a copy of the last presented screen and of every row that scrolled
// off the top.
#pragma once
#include <string>
#include <vector>

#include "platform/display.h"

namespace xtaldiv {

// A copy of a ScreenView that outlives the console's grid.
struct ScreenShot {
    int width = 0;
    int height = 0;
    std::vector<Cell> cells;
    int cursor_column = 1;
    int cursor_row = 1;
    bool cursor_visible = false;

    static ScreenShot of(const ScreenView& view);
    const Cell& at(int column, int row) const {
        const auto row_start = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width);
        return cells[row_start + static_cast<std::size_t>(column - 1)];
    }
    // The characters of one row, 1-based, as bytes.
    std::string row_text(int row) const;
};

class MemoryDisplay final : public Display {
public:
    explicit MemoryDisplay(DisplayFacts facts = {}) : facts_(facts) {}

    DisplayFacts facts() override { return facts_; }
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void close(const ScreenView& screen) override;

    int scrolls() const { return scrolls_; }
    int presents() const { return presents_; }
    bool closed() const { return closed_; }
    // The last screen given to present or close.
    const ScreenShot& screen() const { return screen_; }
    // The top row of each screen given to before_scroll, oldest first.
    const std::vector<std::vector<Cell>>& scrolled_rows() const { return scrolled_rows_; }

private:
    DisplayFacts facts_;
    int scrolls_ = 0;
    int presents_ = 0;
    bool closed_ = false;
    ScreenShot screen_;
    std::vector<std::vector<Cell>> scrolled_rows_;
};

}  // namespace xtaldiv
