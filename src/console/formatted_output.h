// Formatted line output: a template whose special characters mark numeric
// fields; each value fills the next field, the literal text around fields is
// printed with it. Item texts are built whole, then printed; the literal
// parts are put together once, when the template is read.
//
// A statement: begin_template, then format_number_item per value, each item
// printed before the next is formatted. Nothing of a statement survives into
// the next one but the template as read: a statement with the same template
// does not read it again.
#pragma once
#include <string>
#include <string_view>

#include "console/decimal_digits.h"
#include "console/template_field.h"
#include "console/template_layout.h"
#include "divisor_table/real/arithmetic.h"
#include "frame/ending.h"

namespace xtaldiv {

// An item as the statement prints it: the item as read, the field's layout,
// and the item's literal parts around room for the field, made once.
struct PreparedItem {
    TemplateItem item;
    FieldLayout layout;
    FieldText text;
    PreparedItem* next = nullptr;  // item.next among the same items
};
std::vector<PreparedItem> prepare_items(std::vector<TemplateItem> items);

// One formatted output statement's template and position.
class TemplateStatement {
public:
    explicit TemplateStatement(Arithmetic& arithmetic) : arithmetic_(arithmetic) {}
    // Neither copied nor moved: the position points into the items.
    TemplateStatement(const TemplateStatement&) = delete;
    TemplateStatement& operator=(const TemplateStatement&) = delete;
    ~TemplateStatement() = default;

    // The template is taken byte for byte; the position goes back to 0.
    void begin_template(std::string_view text);
    // The template read last, again from position 0: for a caller whose
    // statements all have the same template.
    void restart() { item_ = items_.data(); }
    // The item text for one value (CP437 bytes): the literal text before the
    // next field, the field, and the literal text after it up to the next
    // field or the end of the template (where the position returns to 0).
    // Raises run-time error 5 at `position` when no field is found from the
    // template position on. The text stays valid until the next call;
    // item_text_block spare bytes follow it.
    std::string_view format_number_item(Extended value, ProgramPosition position) {
        PreparedItem& prepared = *item_;
        if (!prepared.item.field) raise_error(error_number::illegal_call, position);
        prepared.layout.lay_out(to_scaled_decimal(arithmetic_, value), prepared.text);
        item_ = prepared.next;
        return prepared.text.text();
    }
    int template_position() const { return static_cast<int>(item_->item.from); }

private:
    Arithmetic& arithmetic_;
    std::string template_;
    std::vector<PreparedItem> items_ = prepare_items(read_template(""));
    PreparedItem* item_ = items_.data();  // the next item
};

}  // namespace xtaldiv
