/*
 * Lists the image's data fields, after the colour and touch fields of its base graphic.
 */
#include "engine/ui/ui_image.h"

namespace kv {

void UiImage::Describe(Schema<UiImage>& s) {
    UiGraphic::Describe(s);
    s.Field("sprite", &UiImage::sprite);
    s.Field("shape", &UiImage::shape);
    s.Field("fillMethod", &UiImage::fillMethod);
    s.Field("fillAmount", &UiImage::fillAmount);
}

}  // namespace kv
