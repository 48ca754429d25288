// Keys typed on a terminal whose program's standard output goes elsewhere
// (`xtaldiv | tee log`, `xtaldiv > table.txt`): the grid is shown on the
// terminal's display as usual, and its text also goes to a transcript
// display, byte for byte as from a pipe. The screen decides the grid's
// geometry and takes the presents; the transcript takes the rows as they
// scroll off and the rest at the end.
//
// Where the transcript's reader may write to the same terminal (a pipe into
// tee), lines written while the program draws would land in the middle of
// its screen: with `at_the_end` the scrolled rows are kept and the whole
// transcript is written at close, after the screen is given back.
// `as_it_goes` (a file, a device) writes them as the transcript alone would.
//
// Both are flushed before a wait and closed at the end, the screen first;
// each step is taken on both even when the first fails. Between the two
// closes the hook set with after_screen_closed runs: the host gives the
// terminal's modes back there, so that a reader that copies the transcript
// to the terminal finds it as it was.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "platform/display.h"

namespace xtaldiv {

class ScreenWithTranscript final : public Display {
public:
    enum class Lines { as_it_goes, at_the_end };

    ScreenWithTranscript(Display& screen, Display& transcript, Lines lines)
        : screen_(screen), transcript_(transcript), lines_(lines) {}

    void after_screen_closed(std::function<void()> hook) { after_screen_closed_ = std::move(hook); }

    DisplayFacts facts() override { return screen_.facts(); }
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override { screen_.present(screen); }
    bool shows_present() const override { return screen_.shows_present(); }
    void before_wait() override;
    void close(const ScreenView& screen) override;

private:
    void close_transcript(const ScreenView& screen);

    Display& screen_;
    Display& transcript_;
    Lines lines_;
    std::function<void()> after_screen_closed_;
    // With at_the_end: the rows that scrolled off, oldest first, each
    // scrolled_width_ cells.
    std::vector<Cell> scrolled_;
    int scrolled_width_ = 0;
};

}  // namespace xtaldiv
