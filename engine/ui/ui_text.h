/*
 * Holds a label's string and style as plain fields that outside code may change directly or
 * through SetText.
 */
#pragma once
// UiText: a text label.

#include <string>

#include "engine/ui/ui_graphic.h"

namespace kv {

enum class TextAlign { Left, Center, Right };

class UiText : public UiGraphic {
    KV_COMPONENT(UiText)
public:
    // Overrides the inherited setting, so a new label starts with raycastTarget off.
    UiText() { raycastTarget = false; }
    static void Describe(Schema<UiText>& s);

    std::string text;
    /// Glyph height in interface units.
    float fontSize = 36;
    TextAlign alignment = TextAlign::Center;
    bool bold = false;

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }
};

}  // namespace kv

// One name per enumerator, in the order of the enum.
KV_ENUM_NAMES(kv::TextAlign, "Left", "Center", "Right")
