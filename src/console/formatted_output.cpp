#include "console/formatted_output.h"

namespace xtaldiv {

void TemplateStatement::begin_template(std::string_view text) {
    template_.assign(text);
    position_ = 0;
}

std::string TemplateStatement::format_number_item(Extended value, ProgramPosition position) {
    std::string text;
    const std::optional<FieldRead> read = read_field(template_, static_cast<std::size_t>(position_), text);
    if (!read) raise_error(error_number::illegal_call, position);
    text += lay_out_field(read->field, to_decimal_digits(arithmetic_, value));
    position_ = static_cast<int>(append_literal_after(template_, read->end, text));
    return text;
}

}  // namespace xtaldiv
