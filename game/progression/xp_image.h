#pragma once
// XPImage: marks the experience icon that flies to the bar, and its pooled copies.

#include "engine/core/component.h"

class XPImage : public kv::Component {
    KV_COMPONENT(XPImage)
public:
    static void Describe(kv::Schema<XPImage>&) {}
};
