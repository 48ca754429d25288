// The console's grid shown in the web page: each present's changed rows go
// to a PageScreen, whose operations the page applies when the program has
// held the page for its time slice or gathered_bound of them are waiting
// (it then yields, so a long table is shown as it is made and the break key
// is seen), before each wait for a key and at the end. 80 or 40 columns as
// the window allows, 25 rows.
#pragma once
#include <atomic>
#include <cstddef>

#include "platform/display.h"
#include "platform/web/page_screen.h"

namespace xtaldiv {

class PageDisplay final : public Display {
public:
    // The page's break key sets `break_flag` from the start of the run.
    explicit PageDisplay(std::atomic<bool>& break_flag) : break_flag_(break_flag) {}

    static constexpr int rows = 25;
    // The operations shown at once at most (some 1,700 table lines, more
    // than the longest table): one batch costs the page a few tens of
    // milliseconds at most, however fast the program makes them.
    static constexpr std::size_t gathered_bound = 128 * 1024;

    DisplayFacts facts() override;
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void before_wait() override { show(); }
    void close(const ScreenView& screen) override;

private:
    void show();
    void yield_when_due();

    std::atomic<bool>& break_flag_;
    PageScreen screen_;
};

}  // namespace xtaldiv
