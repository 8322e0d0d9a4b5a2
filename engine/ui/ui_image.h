#pragma once
// UiImage: a sprite or a drawn shape, tinted, optionally filled only in part (progress bars).

#include <string>

#include "engine/ui/ui_graphic.h"

namespace kv {

enum class ImageShape { Rectangle, RoundedRectangle, Circle };
enum class FillMethod { Horizontal, Vertical, Radial };

class UiImage : public UiGraphic {
    KV_COMPONENT(UiImage)
public:
    static void Describe(Schema<UiImage>& s);
    /// Refuses a sprite path holding a control character.
    void Validate() const;

    /// Path under assets/ of a sprite image; empty: the shape is drawn in the colour.
    std::string sprite;
    ImageShape shape = ImageShape::Rectangle;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// 0..1, the shown part of the image; values outside are clamped when drawn.
    float fillAmount = 1;

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float f) { fillAmount = f; }
};

}  // namespace kv

KV_ENUM_NAMES(kv::ImageShape, "Rectangle", "RoundedRectangle", "Circle")
KV_ENUM_NAMES(kv::FillMethod, "Horizontal", "Vertical", "Radial")
