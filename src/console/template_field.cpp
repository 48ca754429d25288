#include "console/template_field.h"

#include <array>

namespace xtaldiv {
namespace {

using Sign = NumericField::TrailingSign;

// What one step of reading a field comes to: the search goes on, the field
// is read, or the template holds no field from the position on.
struct Step {
    enum State { goes_on, field, no_field };
    State state;
    FieldRead read;
};

// Reads one field from a template position: the search phase (literal text
// and the characters that may open a field) until the field's first "#",
// then the digit phase. Each kind of field character is one step.
class FieldReader {
public:
    FieldReader(std::string_view text_template, std::size_t from) : template_(text_template), position_(from) {}

    // The search phase. Empty when the template holds no field from the
    // position on; the literal text met is appended to `text` either way.
    std::optional<FieldRead> search(std::string& text) {
        while (position_ < template_.size()) {
            const Step step = search_step(text);
            if (step.state == Step::field) return step.read;
            if (step.state == Step::no_field) return std::nullopt;
        }
        return std::nullopt;  // end of the template in the search phase
    }

private:
    // One character (or pair) of the search phase.
    Step search_step(std::string& text) {
        switch (current()) {
            case '_': return literal_next(text);
            case '#': return digits();
            case '+': return leading_plus();
            case '.': return leading_point();
            case '*': return asterisk_fill(text);
            case '$': return currency(text);
            case ',':
                if (field_.grouping || field_.decimal_point) return field_ends();
                return comma_run();
            case '^': return no_field();
            case '!':
            case '&':
            case '\\': return field_ends();
            default: return literal(text);
        }
    }

    char current() const { return template_[position_]; }
    bool at_last() const { return position_ + 1 == template_.size(); }
    bool at(char c) const { return position_ < template_.size() && template_[position_] == c; }
    Step field_ends() const { return Step{Step::field, FieldRead{field_, position_}}; }
    static Step search_goes_on() { return Step{Step::goes_on, {}}; }
    static Step no_field() { return Step{Step::no_field, {}}; }

    // The next `count` template characters belong to the field.
    void widen(int count = 1) {
        field_.field_width += count;
        position_ += static_cast<std::size_t>(count);
    }

    Step literal(std::string& text) {
        text += current();
        ++position_;
        return search_goes_on();
    }

    // "_": the next character is literal, whatever it is; a final "_" ends
    // the template without a field.
    Step literal_next(std::string& text) {
        if (at_last()) {
            text += current();
            return no_field();
        }
        text += template_[position_ + 1];
        position_ += 2;
        return search_goes_on();
    }

    Step leading_plus() {
        if (field_.leading_plus) return field_ends();
        field_.leading_plus = true;
        widen();
        return search_goes_on();
    }

    Step leading_point() {
        if (field_.decimal_point) return field_ends();
        field_.decimal_point = true;
        widen();
        return search_goes_on();
    }

    // "**" (and "**$"): asterisk fill, two integer positions. A "*" after a
    // fill or a currency ends the field, so "$$*" does not become "$$" plus
    // a fill. A lone "*" is literal.
    Step asterisk_fill(std::string& text) {
        if (field_.asterisk_fill || field_.currency) return field_ends();
        if (at_last() || template_[position_ + 1] != '*') return literal(text);
        field_.asterisk_fill = true;
        field_.integer_positions += 2;
        widen(2);
        if (position_ == template_.size()) return no_field();  // "**" ends the template
        if (current() == '$') {
            field_.currency = true;
            widen();
            if (position_ == template_.size()) return no_field();  // "**$" ends the template
        }
        return search_goes_on();
    }

    // "$$": currency, one integer position. A lone "$" is literal.
    Step currency(std::string& text) {
        if (field_.currency || at_last()) return field_ends();
        if (template_[position_ + 1] != '$') return literal(text);
        field_.currency = true;
        field_.integer_positions += 1;
        widen(2);
        return search_goes_on();
    }

    // A "," in the search phase: grouping, each "," an integer position; a
    // "." with the commas after it (decimal places); then a "#" continues the
    // field, a "+" or "-" is its trailing sign, anything else ends it.
    Step comma_run() {
        do {
            field_.grouping = true;
            ++field_.integer_positions;
            widen();
        } while (at(','));
        if (at('.')) {
            field_.decimal_point = true;
            widen();
            while (at(',')) {
                ++field_.decimal_places;
                widen();
            }
        }
        if (at('#')) return digits();
        if (at('+') || at('-')) return trailing_sign();
        return field_ends();
    }

    // The digit phase, from the field's first "#".
    Step digits() {
        while (position_ < template_.size()) {
            switch (current()) {
                case '#':
                    ++(field_.decimal_point ? field_.decimal_places : field_.integer_positions);
                    widen();
                    break;
                case '.':
                    if (field_.decimal_point) return field_ends();
                    field_.decimal_point = true;
                    widen();
                    break;
                case ',':  // ",." is this "," and then the "." as its own step
                    if (field_.decimal_point) return field_ends();
                    field_.grouping = true;
                    ++field_.integer_positions;
                    widen();
                    break;
                case '+':
                case '-': return trailing_sign();
                case '^': return carets();
                default: return field_ends();
            }
        }
        return field_ends();
    }

    // A "+" or "-" after the digits; the field ends after it, or before it
    // when the field already has a sign of that kind.
    Step trailing_sign() {
        const bool plus = current() == '+';
        if (field_.leading_plus || (!plus && field_.trailing_sign != Sign::none)) return field_ends();
        field_.trailing_sign = plus ? Sign::plus : Sign::minus;
        widen();
        return field_ends();
    }

    // A run of 3 to 6 carets: the exponent form with 1 to 4 exponent digits.
    Step carets() {
        int run = 0;
        while (at('^')) {
            ++run;
            ++position_;
        }
        if (run < 3 || run > 6) return no_field();
        field_.field_width += run;
        field_.exponent_digits = run - 2;
        field_.grouping = false;
        if (at('+') || at('-')) return trailing_sign();
        return field_ends();
    }

    std::string_view template_;
    std::size_t position_;
    NumericField field_;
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
