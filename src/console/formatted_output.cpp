#include "console/formatted_output.h"

namespace xtaldiv {
namespace {

// The item's literal parts with room for a field of `field_width`
// characters; the storage is kept.
void make_text(const TemplateItem& item, std::size_t field_width, ItemText& text) {
    text.text.assign(item.before);
    text.text.append(field_width, ' ');
    text.text += item.after;
    text.field_width = field_width;
}

// The room for one item's field in its text.
class FieldRoom final : public FieldDestination {
public:
    FieldRoom(const TemplateItem& item, ItemText& text) : item_(item), text_(text) {}

    char* room(std::size_t width) override {
        if (width != text_.field_width) make_text(item_, width, text_);
        return text_.text.data() + item_.before.size();
    }

private:
    const TemplateItem& item_;
    ItemText& text_;
};

}  // namespace

std::vector<ItemText> item_texts(const std::vector<TemplateItem>& items) {
    std::vector<ItemText> texts(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<NumericField>& field = items[i].field;
        make_text(items[i], field ? static_cast<std::size_t>(field->field_width) : 0, texts[i]);
    }
    return texts;
}

void TemplateStatement::begin_template(std::string_view text) {
    if (text != template_) {
        template_.assign(text);
        items_ = read_template(template_);
        texts_ = item_texts(items_);
    }
    item_ = 0;
}

const std::string& TemplateStatement::format_number_item(Extended value, ProgramPosition position) {
    const TemplateItem& item = items_[item_];
    if (!item.field) raise_error(error_number::illegal_call, position);
    ItemText& text = texts_[item_];
    FieldRoom room(item, text);
    lay_out_field(*item.field, to_scaled_decimal(arithmetic_, value), room);
    item_ = item.next;
    return text.text;
}

}  // namespace xtaldiv
