/*
 * Turns C++ references, views and strings into the pointers and lengths that small JavaScript
 * bodies work with, and turns what comes back into C++ values. The plain EM_JS bodies finish
 * within the call, while the EM_ASYNC_JS ones suspend the program until the awaited promise
 * settles, which gives the browser time to draw and take events. A run goes from begin_run through
 * apply, take_input and the yields or waits to end_run_and_wait.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

#include <array>

#include "platform/pc_palette.h"

namespace {

// The script's side; xtaldivPage is page.js's. (JavaScript laid out as
// C++: no operator that clang-format would split, such as !==.)
EM_JS(int, js_in_page, (), { return typeof document == 'object' ? 1 : 0; });
EM_JS(int, js_query_length, (), { return lengthBytesUTF8(location.search.substring(1)); });
EM_JS(void, js_query, (char* out, int size), { stringToUTF8(location.search.substring(1), out, size); });
EM_JS(int, js_columns, (), { return xtaldivPage.columns(); });
EM_JS(void, js_begin_run, (void* flag, int columns, int rows, const unsigned char* palette),
      { xtaldivPage.beginRun(flag, columns, rows, palette); });
EM_JS(void, js_apply, (const char16_t* ops, int count), { xtaldivPage.apply(ops, count); });
EM_JS(int, js_slice_over, (), { return xtaldivPage.sliceOver() ? 1 : 0; });
EM_ASYNC_JS(void, js_yield, (), { await xtaldivPage.yieldToPage(); });
EM_JS(int, js_take_input, (unsigned char* out, int size), { return xtaldivPage.takeInput(out, size); });
EM_ASYNC_JS(void, js_wait_input, (), { await xtaldivPage.waitInput(); });
EM_JS(void, js_discard_input, (), { xtaldivPage.discardInput(); });
EM_ASYNC_JS(void, js_end_run, (const char* failure), { await xtaldivPage.endRun(UTF8ToString(failure)); });

}  // namespace

namespace xtaldiv::page {

bool in_page() { return js_in_page() != 0; }

std::string query_string() {
    // The extra byte is room for the NUL that stringToUTF8 writes within the size given: "a=1"
    // needs 4 bytes, and the last is then removed.
    std::string text(static_cast<std::size_t>(js_query_length()) + 1, '\0');
    js_query(text.data(), static_cast<int>(text.size()));
    text.pop_back();
    return text;
}

int columns() { return js_columns(); }

void begin_run(std::atomic<bool>& break_flag, int columns, int rows) {
    static_assert(sizeof(std::atomic<bool>) == 1, "the page sets the flag's one byte");
    std::array<unsigned char, 16 * 3> palette{};
    for (std::size_t pc = 0; pc < 16; ++pc) {
        const Rgb rgb = pc_colour_rgb(static_cast<int>(pc));
        palette[pc * 3] = rgb.red;
        palette[pc * 3 + 1] = rgb.green;
        palette[pc * 3 + 2] = rgb.blue;
    }
    // The script receives the flag's address, so the flag must stay where it is for as long as the
    // page may set it.
    js_begin_run(&break_flag, columns, rows, palette.data());
}

void apply(std::u16string_view operations) {
    if (!operations.empty()) js_apply(operations.data(), static_cast<int>(operations.size()));
}

bool slice_over() { return js_slice_over() != 0; }

void yield() { js_yield(); }

Input take_input(std::string& buffer) {
    // [kind, modifiers, text...]: kind 1 a key, 2 part of a paste, 3 its last part.
    constexpr int room = 4096;
    buffer.resize(room);
    auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
    const int used = js_take_input(bytes, room);
    if (used < 2) return {};
    Input input;
    constexpr std::array<Input::Kind, 4> kinds = {Input::Kind::none, Input::Kind::key, Input::Kind::paste_part,
                                                  Input::Kind::paste_end};
    // A kind byte above 3 counts as no input.
    input.kind = bytes[0] < kinds.size() ? kinds[bytes[0]] : Input::Kind::none;
    input.shift = (bytes[1] & 1) != 0;
    input.ctrl = (bytes[1] & 2) != 0;
    input.alt = (bytes[1] & 4) != 0;
    // A view into `buffer` past the two leading bytes, not a copy: 7 bytes used leave 5 of text.
    input.text = std::string_view(buffer).substr(2, static_cast<std::size_t>(used - 2));
    return input;
}

void wait_input() { js_wait_input(); }

void discard_input() { js_discard_input(); }

void end_run_and_wait(std::string_view failure) {
    // A view need not end in a NUL, but UTF8ToString reads up to one, so a terminated copy is
    // passed.
    const std::string text(failure);
    js_end_run(text.c_str());
}

}  // namespace xtaldiv::page
