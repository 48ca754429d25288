// The display used when standard output is not a terminal: nothing is
// drawn; the grid's text is written as UTF-8 lines instead. A row that
// scrolls off the top is added to the transcript when it scrolls; at the
// end, rows 1 to the cursor's row. Trailing blanks (codes 32 and 0) are
// removed, every row ends with '\n', colours are not shown. The grid is
// 80 x 25.
//
// The lines are collected and written when the program is about to wait for
// input (before_wait), at the end, and when more than flush_bound bytes are
// held: a long table goes out in few large writes.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/display.h"
#include "platform/fd_writer.h"

namespace xtaldiv {

// Appends one row of a screen as a transcript line to `out`: UTF-8, trailing
// blanks removed, '\n' appended.
void append_transcript_line(const ScreenView& screen, int row, std::string& out);

// When the reader of the transcript goes away, `reader_gone`, if given, is
// set (once): the program passes its break request, so that it ends as on
// the break key instead of running on with nowhere to write.
class TranscriptDisplay final : public Display {
public:
    static constexpr std::size_t flush_bound = 64 * 1024;

    explicit TranscriptDisplay(int fd, std::atomic<bool>* reader_gone = nullptr);

    DisplayFacts facts() override { return DisplayFacts{80, 0, 1, 1}; }
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView&) override {}
    void before_wait() override { flush(); }
    void close(const ScreenView& screen) override;

private:
    void flush();

    FdWriter out_;
    std::atomic<bool>* reader_gone_;
    bool reader_gone_told_ = false;
    std::string pending_;  // lines not written yet; its storage is kept
};

}  // namespace xtaldiv
