// The display used when standard output is not a terminal: nothing is
// drawn; the grid's text is written as UTF-8 lines instead. A row that
// scrolls off the top is written when it scrolls; at the end, rows 1 to the
// cursor's row. Trailing blanks (codes 32 and 0) are removed, every row ends
// with '\n', colours are not shown. The grid is 80 x 25.
#pragma once
#include <atomic>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/fd_writer.h"

namespace xtaldiv {

// One row of a screen as a transcript line: UTF-8, trailing blanks removed,
// '\n' appended.
std::string transcript_line(const ScreenView& screen, int row);

// When the reader of the transcript goes away, `reader_gone`, if given, is
// set (once): the program passes its break request, so that it ends as on
// the break key instead of running on with nowhere to write.
class TranscriptDisplay final : public Display {
public:
    explicit TranscriptDisplay(int fd, std::atomic<bool>* reader_gone = nullptr)
        : out_(fd), reader_gone_(reader_gone) {}

    DisplayFacts facts() override { return DisplayFacts{80, 0, 1, 1}; }
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void close(const ScreenView& screen) override;

private:
    void flush();

    FdWriter out_;
    std::atomic<bool>* reader_gone_;
    bool reader_gone_told_ = false;
    std::string pending_;  // rows scrolled off since the last present
};

}  // namespace xtaldiv
