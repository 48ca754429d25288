#include "platform/screen_with_transcript.h"

#include <cstddef>
#include <exception>
#include <span>

namespace xtaldiv {

namespace {

// Runs `step`; a failure is kept in `failure` unless one is kept already.
template <typename Step>
void attempt(const Step& step, std::exception_ptr& failure) {
    try {
        step();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
}

// Runs `first`, then `second` even when `first` threw; then the first
// failure goes on.
template <typename First, typename Second>
void both(const First& first, const Second& second) {
    std::exception_ptr failure;
    attempt(first, failure);
    attempt(second, failure);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void ScreenWithTranscript::before_scroll(const ScreenView& screen) {
    both([&] { screen_.before_scroll(screen); },
         [&] {
             if (lines_ == Lines::as_it_goes) {
                 transcript_.before_scroll(screen);
                 return;
             }
             const std::span<const Cell> top = screen.cells.first(static_cast<std::size_t>(screen.width));
             scrolled_.insert(scrolled_.end(), top.begin(), top.end());
             scrolled_width_ = screen.width;
         });
}

void ScreenWithTranscript::before_wait() {
    both([&] { screen_.before_wait(); },
         [&] {
             if (lines_ == Lines::as_it_goes) transcript_.before_wait();
         });
}

void ScreenWithTranscript::close(const ScreenView& screen) {
    std::exception_ptr failure;
    attempt([&] { screen_.close(screen); }, failure);
    if (after_screen_closed_) attempt(after_screen_closed_, failure);
    attempt([&] { close_transcript(screen); }, failure);
    if (failure) std::rethrow_exception(failure);
}

void ScreenWithTranscript::close_transcript(const ScreenView& screen) {
    // The kept rows reach the transcript as the scrolls they were: each the
    // top row of a one-row screen.
    const auto width = static_cast<std::size_t>(scrolled_width_);
    for (std::size_t start = 0; start < scrolled_.size(); start += width) {
        ScreenView row;
        row.width = scrolled_width_;
        row.height = 1;
        row.cells = std::span<const Cell>(scrolled_).subspan(start, width);
        transcript_.before_scroll(row);
    }
    scrolled_.clear();
    transcript_.close(screen);
}

}  // namespace xtaldiv
