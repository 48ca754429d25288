/*
 * Turns a template into linked items, literal text already set around blank fields, and rereads it
 * only when its bytes change.
 */
#include "console/formatted_output.h"

namespace xtaldiv {

std::vector<PreparedItem> prepare_items(std::vector<TemplateItem> items) {
    std::vector<PreparedItem> prepared;
    prepared.reserve(items.size());
    for (TemplateItem& item : items) {
        const NumericField field = item.field.value_or(NumericField{});
        const auto width = static_cast<std::size_t>(field.field_width);
        std::string text = item.before + std::string(width, ' ') + item.after;
        const std::size_t at = item.before.size();
        prepared.push_back({std::move(item), FieldLayout(field), FieldText(std::move(text), at, width)});
    }
    // Linked once all items exist, since next may point forward; returning the vector keeps its
    // buffer, so the pointers hold.
    for (PreparedItem& p : prepared) p.next = &prepared[p.item.next];
    return prepared;
}

void TemplateStatement::begin_template(std::string_view text) {
    if (text != template_) {
        template_.assign(text);
        items_ = prepare_items(read_template(template_));
    }
    // After a reread item_ still points into the old items until this resets it.
    restart();
}

}  // namespace xtaldiv
