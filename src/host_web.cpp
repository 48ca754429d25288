// The program built for the web (emscripten). In a browser page: the grid
// shown in the page (PageDisplay), keys from its keydowns and pastes
// (PageKeyboard), the break key from the page, the options from the
// query string; when the run ends the page says so and a new run starts
// when asked. Under node: the pipe keyboard and the transcript on the
// standard streams, byte for byte as on POSIX, the options from the
// environment (the script copies node's into the program's).
#include "host.h"

#include <memory>

#include "platform/standard_streams.h"
#include "platform/stream_keyboard.h"
#include "platform/transcript_display.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_display.h"
#include "platform/web/page_keyboard.h"
#include "platform/web/query_environment.h"

extern char** environ;

namespace xtaldiv {

namespace {

int run_on_pipes(const MachineProfile& profile, FailureText& failure) {
    BreakRequest break_request;
    StreamKeyboard keyboard(standard_input);
    // A reader that has gone away ends the program as the break key does.
    TranscriptDisplay display(standard_output, &break_request.flag());
    keyboard.set_flush_before_wait([&display] { display.before_wait(); });
    return run_program(display, keyboard, break_request, profile, &failure);
}

// Runs the program again and again, each time on a fresh screen, as the
// user asks at the end of a run; the page never closes.
[[noreturn]] void run_in_page(const MachineProfile& profile, FailureText& failure) {
    for (;;) {
        BreakRequest break_request;
        PageDisplay display(break_request.flag());
        PageKeyboard keyboard;
        keyboard.set_flush_before_wait([&display] { display.before_wait(); });
        const int code = run_program(display, keyboard, break_request, profile, &failure);
        page::end_run_and_wait(code == exit_normal ? std::string_view() : failure.text());
    }
}

}  // namespace

const char* const* host_environment() {
    if (!page::in_page()) return environ;
    static const QueryEnvironment query(page::query_string());
    return query.entries();
}

int run_on_host(const MachineProfile& profile, FailureText& failure) {
    if (!page::in_page()) return run_on_pipes(profile, failure);
    run_in_page(profile, failure);
}

}  // namespace xtaldiv
