/*
 * Splits the query at each '&', decodes the parts and keeps them as owned strings, with a
 * null-terminated array of pointers to them for readers of an environment.
 */
#include "platform/web/query_environment.h"

#include <utility>

namespace xtaldiv {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view part) {
    std::string text;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        // %41 gives 4 * 16 + 1 = 65, 'A'. A '%' without two hex digits after it is kept as it
        // stands, so "50%" is unchanged.
        if (c == '+') {
            text += ' ';
        } else if (c == '%' && i + 2 < part.size() && hex_digit(part[i + 1]) >= 0 && hex_digit(part[i + 2]) >= 0) {
            text += static_cast<char>(hex_digit(part[i + 1]) * 16 + hex_digit(part[i + 2]));
            i += 2;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

QueryEnvironment::QueryEnvironment(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        // Split before decoding, so a %26 becomes an '&' inside the entry instead of ending it.
        std::string entry = decoded(query.substr(0, end));
        // A NUL byte (%00) would cut the entry short: the rest is dropped.
        entry.resize(entry.find('\0') == std::string::npos ? entry.size() : entry.find('\0'));
        if (!entry.empty()) texts_.push_back(std::move(entry));
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    // Taken only once texts_ is complete: its growth may move the strings, and a short string's
    // characters can move with it.
    for (const std::string& text : texts_) pointers_.push_back(text.c_str());
    pointers_.push_back(nullptr);
}

}  // namespace xtaldiv
