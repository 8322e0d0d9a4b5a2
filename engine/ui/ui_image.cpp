/*
 * Registers an image's fields, the inherited colour and touch flag first, and turns a problem
 * found in the sprite path into a FieldError naming that field.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/field_error.h"
#include "engine/core/file_reader.h"

namespace kv {

void UiImage::Describe(Schema<UiImage>& s) {
    UiGraphic::Describe(s);
    s.Field("sprite", &UiImage::sprite);
    s.Field("shape", &UiImage::shape);
    s.Field("fillMethod", &UiImage::fillMethod);
    s.Field("fillAmount", &UiImage::fillAmount);
}

void UiImage::Validate() const {
    if (auto problem = PathControlProblem(sprite)) throw FieldError("sprite", *problem);
}

}  // namespace kv
