// Formatted line output: a template whose special characters mark numeric
// fields; each value fills the next field, the literal text around fields is
// printed with it. Item texts are built whole, then printed.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "divisor_table/real/arithmetic.h"
#include "frame/ending.h"
#include "platform/keyboard.h"

namespace xtaldiv {

inline constexpr int converted_digits = 18;

struct DecimalDigits {
    std::array<char, converted_digits> digits{};  // '0'..'9'
    int exponent = 1;                             // X: value = 0.d1d2... * 10^X
    bool negative = false;
};

// Runs with every exception masked; records no fault.
DecimalDigits to_decimal_digits(Arithmetic& arithmetic, Extended value);

struct NumericField {
    enum class TrailingSign { none, plus, minus };
    int field_width = 0;
    int integer_positions = 0;
    int decimal_places = 0;
    int exponent_digits = 0;
    bool leading_plus = false;
    TrailingSign trailing_sign = TrailingSign::none;
    bool asterisk_fill = false;
    bool currency = false;
    bool grouping = false;
    bool decimal_point = false;
};

// One formatted output statement's template and position.
class TemplateStatement {
public:
    explicit TemplateStatement(Arithmetic& arithmetic) : arithmetic_(arithmetic) {}

    void begin_template(std::string_view text);
    // The item text for one value (CP437 bytes); raises run-time error 5 at
    // `position` when no field is found from the template position on.
    std::string format_number_item(Extended value, ProgramPosition position);
    int template_position() const { return position_; }

private:
    Arithmetic& arithmetic_;
    std::string template_;
    int position_ = 0;
};

// test_break, ensure_room, write_text, in that order.
void print_item_text(Console& console, BreakRequest& break_request, Keyboard& keyboard, std::string_view text);

}  // namespace xtaldiv
