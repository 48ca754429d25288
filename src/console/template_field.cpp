#include "console/template_field.h"

#include <array>

namespace xtaldiv {
namespace {

using Sign = NumericField::TrailingSign;

class FieldReader {
public:
    FieldReader(std::string_view t, std::size_t from) : t_(t), p_(from) {}

    // The search phase: until the field's first "#".
    std::optional<FieldRead> search(std::string& text) {
        while (p_ < t_.size()) {
            const char c = t_[p_];
            switch (c) {
            case '_':  // the next character is literal, whatever it is
                if (last()) {
                    text += c;
                    return std::nullopt;
                }
                text += t_[p_ + 1];
                p_ += 2;
                break;
            case '#':
                return digits();
            case '+':
                if (f_.leading_plus) return ends_here();
                f_.leading_plus = true;
                ++f_.field_width;
                ++p_;
                break;
            case '.':
                if (f_.decimal_point) return ends_here();
                f_.decimal_point = true;
                ++f_.field_width;
                ++p_;
                break;
            case '*':
                // Rows in table order: a "*" after a fill or currency ends the
                // field, so "$$*" does not become "$$" plus a fill.
                if (f_.asterisk_fill || f_.currency) return ends_here();
                if (!last() && t_[p_ + 1] == '*') {
                    f_.asterisk_fill = true;
                    f_.integer_positions += 2;
                    f_.field_width += 2;
                    p_ += 2;
                    if (p_ == t_.size()) return std::nullopt;  // "**" ends the template
                    if (t_[p_] == '$') {
                        f_.currency = true;
                        ++f_.field_width;
                        ++p_;
                        if (p_ == t_.size()) return std::nullopt;  // "**$" ends the template
                    }
                    break;
                }
                text += c;
                ++p_;
                break;
            case '$':
                if (f_.currency || last()) return ends_here();
                if (t_[p_ + 1] == '$') {
                    f_.currency = true;
                    f_.integer_positions += 1;
                    f_.field_width += 2;
                    p_ += 2;
                    break;
                }
                text += c;
                ++p_;
                break;
            case ',':
                if (f_.grouping || f_.decimal_point) return ends_here();
                return comma_run();
            case '^':
                return std::nullopt;
            case '!':
            case '&':
            case '\\':
                return ends_here();
            default:
                text += c;
                ++p_;
                break;
            }
        }
        return std::nullopt;  // end of the template in the search phase
    }

private:
    bool last() const { return p_ + 1 == t_.size(); }
    bool at(char c) const { return p_ < t_.size() && t_[p_] == c; }
    std::optional<FieldRead> ends_here() const { return FieldRead{f_, p_}; }

    // A "," in the search phase: grouping, each "," an integer position; a
    // "." with the commas after it (decimal places); then a "#" continues the
    // field, a "+" or "-" is its trailing sign, anything else ends it.
    std::optional<FieldRead> comma_run() {
        do {
            f_.grouping = true;
            ++f_.integer_positions;
            ++f_.field_width;
            ++p_;
        } while (at(','));
        if (at('.')) {
            f_.decimal_point = true;
            ++f_.field_width;
            ++p_;
            while (at(',')) {
                ++f_.decimal_places;
                ++f_.field_width;
                ++p_;
            }
        }
        if (at('#')) return digits();
        if (at('+') || at('-')) return trailing_sign();
        return ends_here();
    }

    // The digit phase, from the field's first "#".
    std::optional<FieldRead> digits() {
        while (p_ < t_.size()) {
            switch (t_[p_]) {
            case '#':
                ++f_.field_width;
                ++(f_.decimal_point ? f_.decimal_places : f_.integer_positions);
                ++p_;
                break;
            case '.':
                if (f_.decimal_point) return ends_here();
                f_.decimal_point = true;
                ++f_.field_width;
                ++p_;
                break;
            case ',':  // ",." is this "," and then the "." as its own step
                if (f_.decimal_point) return ends_here();
                f_.grouping = true;
                ++f_.integer_positions;
                ++f_.field_width;
                ++p_;
                break;
            case '+':
            case '-':
                return trailing_sign();
            case '^':
                return carets();
            default:
                return ends_here();
            }
        }
        return ends_here();
    }

    // A "+" or "-" after the digits; the field ends after it, or before it
    // when the field already has a sign of that kind.
    std::optional<FieldRead> trailing_sign() {
        const bool plus = t_[p_] == '+';
        if (f_.leading_plus || (!plus && f_.trailing_sign != Sign::none)) return ends_here();
        f_.trailing_sign = plus ? Sign::plus : Sign::minus;
        ++f_.field_width;
        ++p_;
        return ends_here();
    }

    // A run of 3 to 6 carets: the exponent form with 1 to 4 exponent digits.
    std::optional<FieldRead> carets() {
        std::size_t run = 0;
        while (at('^')) {
            ++run;
            ++p_;
        }
        if (run < 3 || run > 6) return std::nullopt;
        f_.field_width += static_cast<int>(run);
        f_.exponent_digits = static_cast<int>(run) - 2;
        f_.grouping = false;
        if (at('+') || at('-')) return trailing_sign();
        return ends_here();
    }

    std::string_view t_;
    std::size_t p_;
    NumericField f_;
};

// Pairs that begin the next field in the literal text after a field.
constexpr std::array<std::string_view, 9> field_openers{"+#", "+.", ".#", "**", "$$", ",.", ",,", "\\\\", "\\ "};

bool opens_field(std::string_view t, std::size_t p) {
    const std::string_view pair = t.substr(p, 2);
    for (std::string_view opener : field_openers) {
        if (pair == opener) return true;
    }
    return false;
}

}  // namespace

std::optional<FieldRead> read_field(std::string_view text_template, std::size_t from, std::string& text) {
    return FieldReader(text_template, from).search(text);
}

std::size_t append_literal_after(std::string_view t, std::size_t p, std::string& text) {
    while (p < t.size()) {
        const char c = t[p];
        const bool last = p + 1 == t.size();
        if (c == '_') {  // the next character is literal; a final "_" is itself
            text += last ? c : t[p + 1];
            p += last ? 1 : 2;
            continue;
        }
        if (c == '#' || c == '!' || c == '&') return p;
        if (!last && opens_field(t, p)) return p;
        text += c;
        ++p;
    }
    return 0;
}

std::vector<TemplateItem> read_template(std::string_view text_template) {
    std::vector<TemplateItem> items;
    for (std::size_t position = 0;;) {
        TemplateItem& item = items.emplace_back();
        item.from = position;
        const std::optional<FieldRead> read = read_field(text_template, position, item.before);
        if (!read) return items;
        item.field = read->field;
        const std::size_t next = append_literal_after(text_template, read->end, item.after);
        // A field of no characters ("!" in the search) leaves the position
        // where it was: the same item again.
        if (next == position) item.next = items.size() - 1;
        if (next == 0 || next == position) return items;
        item.next = items.size();
        position = next;
    }
}

}  // namespace xtaldiv
