#pragma once
// TextPool: the ring of floating texts a FloatingTextManager hands out.

#include "game/libraries/floating_text/floating_canvas.h"
#include "game/libraries/pool/pool_base.h"

namespace FloatingText {

class TextPool : public PoolBase<FloatingCanvas> {
    KV_COMPONENT(TextPool)
public:
    static void Describe(kv::Schema<TextPool>& s) { PoolBase<FloatingCanvas>::Describe(s); }
    /// Its manager gives it the template at creation, so the data never names one.
    void Validate() const {}
    /// Makes `count` inactive copies of `textTemplate` under this object.
    void Init(FloatingCanvas* textTemplate, int count) { InitPool(textTemplate, count); }
};

}  // namespace FloatingText
