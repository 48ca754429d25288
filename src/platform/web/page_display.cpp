/*
 * Gathers the console's changes in a PageScreen and sends them to the page in batches. facts() has
 * to come first, as it starts the grid and the page's run with the same size.
 */
#include "platform/web/page_display.h"

#include "platform/web/page_bridge.h"

namespace xtaldiv {

DisplayFacts PageDisplay::facts() {
    const int columns = page::columns();
    screen_.begin(columns, rows);
    page::begin_run(break_flag_, columns, rows);
    return DisplayFacts{columns, rows, 1, 1};
}

void PageDisplay::before_scroll(const ScreenView& screen) {
    // Taken first, so the row about to leave the grid reaches the page with its latest cells.
    screen_.take(screen);
    screen_.scroll(screen.blank);
    yield_when_due();
}

void PageDisplay::present(const ScreenView& screen) {
    screen_.take(screen);
    yield_when_due();
}

void PageDisplay::close(const ScreenView& screen) {
    screen_.take(screen);
    show();
}

void PageDisplay::show() { page::apply(screen_.drain()); }

void PageDisplay::yield_when_due() {
    if (screen_.gathered() < gathered_bound && !page::slice_over()) return;
    show();
    page::yield();
}

}  // namespace xtaldiv
