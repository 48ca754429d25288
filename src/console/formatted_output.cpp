#include "console/formatted_output.h"

namespace xtaldiv {

void TemplateStatement::begin_template(std::string_view text) {
    if (text != template_) {
        template_.assign(text);
        items_ = read_template(template_);
    }
    item_ = 0;
}

const std::string& TemplateStatement::format_number_item(Extended value, ProgramPosition position) {
    const TemplateItem& item = items_[item_];
    if (!item.field) raise_error(error_number::illegal_call, position);
    text_.assign(item.before);
    lay_out_field(*item.field, to_decimal_digits(arithmetic_, value), text_);
    text_ += item.after;
    item_ = item.next;
    return text_;
}

}  // namespace xtaldiv
