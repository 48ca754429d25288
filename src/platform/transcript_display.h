// The display used when standard output is not a terminal: nothing is
// drawn; the grid's text is written as UTF-8 lines instead. A row that
// scrolls off the top is added to the transcript when it scrolls; at the
// end, rows 1 to the cursor's row. Trailing blanks (codes 32 and 0) are
// removed, every row ends with '\n', colours are not shown. The grid is
// 80 x 25.
//
// The lines are collected and written when the program is about to wait for
// input (before_wait), at the end, and when flush_bound bytes or more are
// held: a long table goes out in few large writes.
#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/display.h"
#include "platform/fd_writer.h"
#include "platform/row_start.h"

namespace xtaldiv {

// Room one transcript line may need: 80 cells of three UTF-8 bytes, the
// line end, and one byte that may be overwritten.
inline constexpr std::size_t transcript_line_room = 80 * 3 + 2;

// Writes one row of a screen (at most 80 columns) as a transcript line at
// `out`, which has transcript_line_room bytes: UTF-8, trailing blanks
// removed, '\n' appended. Returns the line's length.
std::size_t write_transcript_line(const ScreenView& screen, int row, char* out);

// When the reader of the transcript goes away, `reader_gone`, if given, is
// set (once): the program passes its break request, so that it ends as on
// the break key instead of running on with nowhere to write.
class TranscriptDisplay final : public Display {
public:
    static constexpr std::size_t flush_bound = std::size_t{64} * 1024;

    explicit TranscriptDisplay(int fd, std::atomic<bool>* reader_gone = nullptr)
        : out_(fd), reader_gone_(reader_gone), pending_(flush_bound + transcript_line_room) {}

    DisplayFacts facts() override { return DisplayFacts{80, 0, 1, 1}; }
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView&) override {}
    bool shows_present() const override { return false; }
    void before_wait() override { flush(); }
    void close(const ScreenView& screen) override;
    // Once `flag` is set, output that cannot be written at once is dropped
    // (FdWriter::never_block_after).
    void never_block_after(const std::atomic<bool>& flag) { out_.never_block_after(flag); }

private:
    void add_line(const ScreenView& screen, int row);
    void flush();

    FdWriter out_;
    std::atomic<bool>* reader_gone_;
    bool reader_gone_told_ = false;
    std::vector<char> pending_;  // lines not written yet: the first used_ bytes
    std::size_t used_ = 0;
    RowStart start_;  // the start of rows converted before
};

}  // namespace xtaldiv
