#include "console/formatted_output.h"

namespace xtaldiv {

std::vector<PreparedItem> prepare_items(const std::vector<TemplateItem>& items) {
    std::vector<PreparedItem> prepared;
    prepared.reserve(items.size());
    for (const TemplateItem& item : items) {
        const NumericField field = item.field.value_or(NumericField{});
        const auto width = static_cast<std::size_t>(field.field_width);
        prepared.push_back({FieldLayout(field),
                            FieldText(item.before + std::string(width, ' ') + item.after, item.before.size(), width)});
    }
    return prepared;
}

void TemplateStatement::begin_template(std::string_view text) {
    if (text != template_) {
        template_.assign(text);
        items_ = read_template(template_);
        prepared_ = prepare_items(items_);
    }
    item_ = 0;
}

const std::string& TemplateStatement::format_number_item(Extended value, ProgramPosition position) {
    const TemplateItem& item = items_[item_];
    if (!item.field) raise_error(error_number::illegal_call, position);
    PreparedItem& prepared = prepared_[item_];
    prepared.layout.lay_out(to_scaled_decimal(arithmetic_, value), prepared.text);
    item_ = item.next;
    return prepared.text.text();
}

}  // namespace xtaldiv
