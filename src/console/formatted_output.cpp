#include "console/formatted_output.h"

namespace xtaldiv {
namespace {

// The item's literal parts with room for a field of `field_width`
// characters; the storage is kept.
void make_text(const TemplateItem& item, std::size_t field_width, PreparedItem& text) {
    text.text.assign(item.before);
    text.text.append(field_width, ' ');
    text.text += item.after;
    text.field_width = field_width;
}

// The room for one item's field in its text.
class FieldRoom final : public FieldDestination {
public:
    FieldRoom(const TemplateItem& item, PreparedItem& text) : item_(item), text_(text) {}

    char* room(std::size_t width) override {
        if (width != text_.field_width) make_text(item_, width, text_);
        return text_.text.data() + item_.before.size();
    }

private:
    const TemplateItem& item_;
    PreparedItem& text_;
};

}  // namespace

std::vector<PreparedItem> prepare_items(const std::vector<TemplateItem>& items) {
    std::vector<PreparedItem> prepared;
    prepared.reserve(items.size());
    for (const TemplateItem& item : items) {
        const NumericField field = item.field.value_or(NumericField{});
        prepared.push_back(PreparedItem{FieldLayout(field), {}, 0});
        make_text(item, static_cast<std::size_t>(field.field_width), prepared.back());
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
    FieldRoom room(item, prepared);
    prepared.layout.lay_out(to_scaled_decimal(arithmetic_, value), room);
    item_ = item.next;
    return prepared.text;
}

}  // namespace xtaldiv
