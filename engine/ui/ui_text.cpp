/*
 * Describes the base graphic's fields first, then the label's text, size, alignment and weight.
 */
#include "engine/ui/ui_text.h"

namespace kv {

void UiText::Describe(Schema<UiText>& s) {
    UiGraphic::Describe(s);
    s.Field("text", &UiText::text);
    s.Field("fontSize", &UiText::fontSize);
    s.Field("alignment", &UiText::alignment);
    s.Field("bold", &UiText::bold);
}

}  // namespace kv
